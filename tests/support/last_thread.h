// Qt paints large areas on its own pool threads, which end with the
// application and free their thread data on the way out. The leak check at
// exit saw that data as lost when it ran while a pool thread was still on its
// way (about one run in a hundred on a busy machine), so the Qt test programs
// end only once their main thread is the process's last.
#pragma once

namespace velarin::test {

// Waits until this is the process's only thread, or two seconds at most.
void WaitToBeTheLastThread();

}  // namespace velarin::test
