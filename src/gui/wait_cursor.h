// The hourglass cursor for the length of a scope, restored on every path out
// of it (returns, errors, exceptions).
#pragma once

namespace velarin::gui {

class TWaitCursor {
 public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace velarin::gui
