#include "checker/access_unit_order_checks.h"

#include <string>

#include "io/offset_text.h"

namespace velarin {
namespace {

constexpr TCheckGroup kGroup = TCheckGroup::AccessUnitOrder;

std::string TypeText(uint32_t Type) { return "nal_unit_type " + std::to_string(Type); }

}  // namespace

void TAccessUnitOrderChecks::OnUnit(TCheckContext& Context, bool NewPicture, bool Known) {
  const uint32_t type = Context.Unit->nal_unit_type;
  const bool baseSlice = type >= 1 && type <= 5;
  if (FAfterEndOfStream)
    Context.Report(kGroup, TCheckType::Error, "7.4.2.6",
                   "a unit of " + TypeText(type) + " follows the end of stream unit; nothing may follow it");
  FAfterEndOfStream = FAfterEndOfStream || type == 11;

  if (FAfterEndOfSequence && type != 11) {
    const bool idrPicture = type == 5 && NewPicture;
    if (baseSlice && Known && !idrPicture)
      Context.Report(kGroup, TCheckType::Error, "7.4.2.5",
                     "the picture after an end of sequence unit is not an IDR picture");
    if (baseSlice || type == 20) FAfterEndOfSequence = false;
  }
  if (type == 10) FAfterEndOfSequence = true;

  if (FAfterPrefix && type != 1 && type != 5)
    Context.Report(kGroup, TCheckType::Error, "7.4.1.2.3",
                   "a prefix unit (nal_unit_type 14) is followed by " + TypeText(type) +
                       " instead of a coded slice of the base layer");
  FAfterPrefix = type == 14;

  if (type == 9 && FStarted)
    Context.Report(kGroup, TCheckType::Error, "7.4.1.2.3",
                   "the access unit delimiter is not the first unit of its access unit (a unit of " +
                       TypeText(FStarterType) + " at " + FormatOffset(FStarterOffset) + " comes before it)");
  if (OpensAccessUnit(type)) {
    if (!FStarted) {
      FStarterOffset = Context.Unit->Map.Offset;
      FStarterType = type;
    }
    FStarted = true;
    FBaseSliceInUnit = false;
    return;
  }
  if (type == 20 && !FBaseSliceInUnit && FSeenPicture)
    Context.Report(kGroup, TCheckType::Error, "7.4.1.2.3",
                   "a coded slice extension comes before the base picture of its access unit");
  if (!baseSlice) return;
  if (!FSeenPicture && Known && type != 5 && NewPicture)
    Context.Report(kGroup, TCheckType::Error, "7.4.1.2.2",
                   "the stream begins with a non-IDR picture; the first access unit shall be an IDR access unit");
  if (FStarted && Known && !NewPicture)
    Context.ReportAt(kGroup, TCheckType::Error, "7.4.1.2.3",
                     "a unit of " + TypeText(FStarterType) + " comes between two slices of one primary picture",
                     FStarterOffset, Context.Frame);
  if (NewPicture && !FStarted) FBaseSliceInUnit = false;
  FSeenPicture = true;
  FStarted = false;
  FBaseSliceInUnit = true;
}

void TAccessUnitOrderChecks::OnEnd(TCheckContext& Context) {
  if (FStarted)
    Context.ReportAt(kGroup, TCheckType::Error, "7.4.1.2.3",
                     "the stream ends in an access unit without a primary coded picture (begun by a unit of " +
                         TypeText(FStarterType) + ")",
                     FStarterOffset, Context.Pictures());
}

}  // namespace velarin
