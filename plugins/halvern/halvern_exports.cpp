// The module library's one export: a new control object for each call, owned
// by the references the caller takes.
#include "halvern_control.h"

extern "C" __attribute__((visibility("default"))) velarin::HRESULT GetCalvexControl(velarin::ICalvexControl** Control) {
  if (Control == nullptr) return velarin::E_FAIL_RESULT;
  auto* control = new velarin::THalvernControl();
  control->AddRef();
  *Control = control;
  return velarin::S_OK_RESULT;
}
