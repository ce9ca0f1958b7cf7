// The interfaces between the validation host and a validation module. A module
// is a shared library exporting GetCalvexControl, which hands out the control
// object; the host gives the module its report sink. The interfaces follow
// the COM pattern (query, add reference, release first; identifiers kept), so
// a module built separately agrees with the host on every slot.
#pragma once

#include <cstdint>

namespace velarin {

using HRESULT = int32_t;
constexpr HRESULT S_OK_RESULT = 0;
constexpr HRESULT E_FAIL_RESULT = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_NOINTERFACE_RESULT = static_cast<HRESULT>(0x80004002u);

struct TGuid {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
constexpr bool operator==(const TGuid& A, const TGuid& B) {
  for (int i = 0; i < 8; ++i)
    if (A.Data4[i] != B.Data4[i]) return false;
  return A.Data1 == B.Data1 && A.Data2 == B.Data2 && A.Data3 == B.Data3;
}

constexpr TGuid IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr TGuid IID_ICalvexControl = {0xED6DC234, 0x32CA, 0x42F2, {0xA8, 0x6A, 0xDD, 0xBB, 0xB8, 0xE9, 0x59, 0x5D}};
constexpr TGuid IID_ICalvexReport = {0xA02ED748, 0x341A, 0x4D36, {0xBF, 0xC4, 0xDA, 0x8A, 0x5A, 0x26, 0x28, 0x60}};
constexpr TGuid IID_ICalvexReportSet = {0x890065C3, 0x2750, 0x4DC2, {0xB4, 0x75, 0x78, 0xC5, 0x1D, 0x55, 0x02, 0x76}};
constexpr TGuid IID_ICalvexReset = {0x36F3C770, 0x1711, 0x4A72, {0x80, 0x85, 0x04, 0x9A, 0x3B, 0x8B, 0x2E, 0x8F}};
// Called once at load with 0, when the control object has it.
constexpr TGuid IID_ICalvexInitialize = {0x6179D288, 0xF30C, 0x4515, {0x99, 0xF1, 0xAE, 0x5C, 0x1E, 0x8E, 0xB9, 0x09}};

class ICalvexUnknown {
 public:
  virtual HRESULT QueryInterface(const TGuid& Iid, void** Object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~ICalvexUnknown() = default;
};

class ICalvexReport : public ICalvexUnknown {
 public:
  // Stores one report; 0 when stored, E_FAIL otherwise. Any thread may call it.
  virtual HRESULT Report(int32_t Module, int32_t ReportType, const char16_t* ReportMessage, int32_t StreamID) = 0;

 protected:
  ~ICalvexReport() = default;
};

class ICalvexControl : public ICalvexUnknown {
 public:
  // The module's name, owned by the module.
  virtual HRESULT GetName(const char16_t** Name) = 0;
  virtual HRESULT OpenFile(const char16_t* FileName) = 0;
  virtual HRESULT CloseFile() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT StartValidation() = 0;
  virtual HRESULT StopValidation() = 0;
  // Percent done, 0 to 100.
  virtual HRESULT GetProgress(double* Percent) = 0;
  virtual HRESULT ShowSettings(int32_t Parent) = 0;

 protected:
  ~ICalvexControl() = default;
};

class ICalvexReportSet : public ICalvexUnknown {
 public:
  virtual HRESULT SetCalvexReport(ICalvexReport* Report) = 0;

 protected:
  ~ICalvexReportSet() = default;
};

class ICalvexReset : public ICalvexUnknown {
 public:
  virtual HRESULT Reset() = 0;

 protected:
  ~ICalvexReset() = default;
};

class ICalvexInitialize : public ICalvexUnknown {
 public:
  virtual HRESULT Initialize(int32_t Value) = 0;

 protected:
  ~ICalvexInitialize() = default;
};

// Optional, on the control object: the groups of checks a module runs, as a
// bit mask the host keeps with its settings and the command line narrows.
constexpr TGuid IID_ICalvexCheckGroups = {0x74403BAA, 0x7CE6, 0x4E5A, {0x84, 0x4D, 0x92, 0xAB, 0xF7, 0x13, 0x25, 0xED}};

class ICalvexCheckGroups : public ICalvexUnknown {
 public:
  virtual HRESULT GetCheckGroups(uint32_t* Mask) = 0;
  virtual HRESULT SetCheckGroups(uint32_t Mask) = 0;
  // The short name of group Index (bit Index of the mask, "sei", "hrd"...),
  // owned by the module; E_FAIL past the last group.
  virtual HRESULT GetCheckGroupName(int32_t Index, const char16_t** Name) = 0;

 protected:
  ~ICalvexCheckGroups() = default;
};

// The module library's one export.
using TGetCalvexControl = HRESULT (*)(ICalvexControl** Control);

}  // namespace velarin
