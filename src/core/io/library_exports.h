// The exports a binding takes from a plug-in library, as one table: each row
// names the export, the entry point it fills and whether the binding refuses
// a library that lacks it. All bindings bind and clear their entry points
// here, so a missing export reads the same in every log.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "io/dynamic_library.h"

namespace velarin {

struct TLibraryExport {
  const char* Name;
  void** Slot;  // the entry point, a function pointer seen as a data pointer as dlsym hands it out
  bool Required = true;
};

// The slot of an entry point of function type TFunc.
template <typename TFunc>
void** ExportSlot(TFunc*& EntryPoint) {
  static_assert(sizeof(TFunc*) == sizeof(void*), "entry points must be the size of a data pointer");
  return reinterpret_cast<void**>(&EntryPoint);
}

// Fills every row's entry point from Library, in the table's order (null for
// an optional export the library lacks). At the first required export it
// lacks: the line "Error in <Where> - <library file> lacks the export <Name>."
// is logged, every entry point of the table is cleared and the answer is false.
bool BindLibraryExports(const TDynamicLibrary& Library, std::span<const TLibraryExport> Exports,
                        const std::string& Where);
void ClearLibraryExports(std::span<const TLibraryExport> Exports);
// How many of the table's entry points are bound.
int32_t BoundLibraryExports(std::span<const TLibraryExport> Exports);

}  // namespace velarin
