/*
 * Parses camera parameters of the views, each value coded as a sign, a 6-bit exponent and a
 * mantissa. The mantissa's width is derived from the exponent and a per-kind precision.
 * GetAcquisitionMantissaLength gives that width to both the parse, which reads that many bits, and
 * the tree view, which labels the mantissa with it. Intrinsic parameters come as one shared set or
 * one set per view; extrinsic parameters come as a 3x3 rotation and a 3-entry translation per
 * view, indexed from 1. When the views exceed the arrays, the precisions are still read, then the
 * parse returns. The tree view recomputes that condition and writes "..." at the same point.
 */
#include "syntax/multiview_acquisition_info.h"

#include <algorithm>
#include <string>

#include "syntax/extension_support.h"
#include "syntax/sei_payload_support.h"

namespace velarin {
namespace {

// At most 4 intrinsic parameter sets, or 4 views of extrinsic parameters, are shown.
constexpr uint32_t kShown = 4;
// Width of the mantissa fields in the record.
constexpr int64_t kMaxStoredBits = 32;

uint32_t ReadMantissa(TBitStream4& R, uint32_t Exponent, uint32_t Precision) {
  const int64_t length = GetAcquisitionMantissaLength(Exponent, Precision);
  // A zero-length mantissa consumes no bits and is stored as 0.
  if (length == 0) return 0;
  // For example, a 40-bit mantissa has its first 8 bits skipped and its last 32 read.
  if (length > kMaxStoredBits) R.DumpBits(length - kMaxStoredBits);
  return R.ReadUpTo32BitsDW(static_cast<int>(std::min(length, kMaxStoredBits)));
}

// The label gives the width in the stream, which can be larger than the 32 bits stored.
void Mantissa(TTreeWriter& P, const std::string& Name, uint32_t Value, uint32_t Exponent, uint32_t Precision) {
  P.Custom(Name, std::to_string(Value),
           " (" + std::to_string(GetAcquisitionMantissaLength(Exponent, Precision)) + " bits)");
}

}  // namespace

int64_t GetAcquisitionMantissaLength(uint32_t Exponent, uint32_t Precision) {
  // Widened to 64 bits so that e + p - 31 cannot wrap for any ue precision up to 2^32 - 1.
  const int64_t e = Exponent, p = Precision;
  // Worked values: e = 0 and p = 32 give 2 bits; e = 10 and p = 25 give 4 bits; e = 5 and p = 20
  // give max(0, -6) = 0 bits.
  return e == 0 ? std::max<int64_t>(0, p - 30) : std::max<int64_t>(0, e + p - 31);
}

void Parse_multiview_acquisition_info(TBitStream4& Reader, Tmultiview_acquisition_info& Record) {
  TBitStream4& R = Reader;
  Tmultiview_acquisition_info& r = Record;
  TOverflowLog overflow = TOverflowLog::Sei("multiview_acquisition_info");
  r.num_views_minus1 = R.Read_ue();
  r.intrinsic_param_flag = R.Read1BitDW();
  r.extrinsic_param_flag = R.Read1BitDW();
  // Checked once, before either block, so an oversize count is logged a single time even when both
  // flags are set.
  const bool viewsFit = !overflow.Check(uint64_t{r.num_views_minus1} + 1, kMaxAcquisitionViews, "num_views_minus1");
  if (r.intrinsic_param_flag != 0) {
    r.intrinsic_params_equal = R.Read1BitDW();
    r.prec_focal_length = R.Read_ue();
    r.prec_principal_point = R.Read_ue();
    r.prec_skew_factor = R.Read_ue();
    // A single shared set fits whatever the view count, so only per-view sets need the check; on
    // return num_of_param_sets is not written.
    if (r.intrinsic_params_equal == 0 && !viewsFit) return;
    // Because viewsFit holds whenever per-view sets are used, this count is at most
    // kMaxAcquisitionViews. A num_views_minus1 of 0xFFFFFFFF never reaches this line.
    r.num_of_param_sets = r.intrinsic_params_equal != 0 ? 1 : r.num_views_minus1 + 1;
    // The fields are read in stream order: focal length x and y, principal point x and y, then
    // skew, each as sign, exponent and mantissa.
    for (uint32_t i = 0; i < r.num_of_param_sets; ++i) {
      r.sign_focal_length_x[i] = R.Read1BitDW();
      r.exponent_focal_length_x[i] = R.Read6BitsDW();
      r.mantissa_focal_length_x[i] = ReadMantissa(R, r.exponent_focal_length_x[i], r.prec_focal_length);
      r.sign_focal_length_y[i] = R.Read1BitDW();
      r.exponent_focal_length_y[i] = R.Read6BitsDW();
      r.mantissa_focal_length_y[i] = ReadMantissa(R, r.exponent_focal_length_y[i], r.prec_focal_length);
      r.sign_principal_point_x[i] = R.Read1BitDW();
      r.exponent_principal_point_x[i] = R.Read6BitsDW();
      r.mantissa_principal_point_x[i] = ReadMantissa(R, r.exponent_principal_point_x[i], r.prec_principal_point);
      r.sign_principal_point_y[i] = R.Read1BitDW();
      r.exponent_principal_point_y[i] = R.Read6BitsDW();
      r.mantissa_principal_point_y[i] = ReadMantissa(R, r.exponent_principal_point_y[i], r.prec_principal_point);
      r.sign_skew_factor[i] = R.Read1BitDW();
      r.exponent_skew_factor[i] = R.Read6BitsDW();
      r.mantissa_skew_factor[i] = ReadMantissa(R, r.exponent_skew_factor[i], r.prec_skew_factor);
    }
  }
  if (r.extrinsic_param_flag != 0) {
    r.prec_rotation_param = R.Read_ue();
    r.prec_translation_param = R.Read_ue();
    // For too many views, only the two precisions are read.
    if (!viewsFit) return;
    // j and k run from 1 to 3 into slots 1 to 3 of the 4-wide arrays; slot 0 is never written.
    for (uint32_t i = 0; i <= r.num_views_minus1; ++i)
      for (int j = 1; j <= 3; ++j) {
        for (int k = 1; k <= 3; ++k) {
          r.sign_r[i][j][k] = R.Read1BitDW();
          r.exponent_r[i][j][k] = R.Read6BitsDW();
          r.mantissa_r[i][j][k] = ReadMantissa(R, r.exponent_r[i][j][k], r.prec_rotation_param);
        }
        r.sign_t[i][j] = R.Read1BitDW();
        r.exponent_t[i][j] = R.Read6BitsDW();
        r.mantissa_t[i][j] = ReadMantissa(R, r.exponent_t[i][j], r.prec_translation_param);
      }
  }
}

void Update_TreeView_multiview_acquisition_info(TSyntaxTree& Tree, TNodeId Parent,
                                                const Tmultiview_acquisition_info& Record) {
  const Tmultiview_acquisition_info& r = Record;
  TTreeWriter P(Tree, Parent, kSeiNameWidth);
  P.Element("num_views_minus1", r.num_views_minus1, kVariableBits);
  P.Flag("intrinsic_param_flag", r.intrinsic_param_flag);
  P.Flag("extrinsic_param_flag", r.extrinsic_param_flag);
  // The same test as the parse, without logging.
  const bool viewsFit = uint64_t{r.num_views_minus1} + 1 <= kMaxAcquisitionViews;
  if (r.intrinsic_param_flag != 0) {
    P.Element("intrinsic_params_equal", r.intrinsic_params_equal, 1);
    P.Element("prec_focal_length", r.prec_focal_length, kVariableBits);
    P.Element("prec_principal_point", r.prec_principal_point, kVariableBits);
    P.Element("prec_skew_factor", r.prec_skew_factor, kVariableBits);
    // This mirrors the parse's early return, so num_of_param_sets, which the parse did not set in
    // this case, is not used.
    if (r.intrinsic_params_equal == 0 && !viewsFit) {
      P.Node("...");
      return;
    }
    ShowCut(P, r.num_of_param_sets, kShown, [&](uint32_t i) {
      P.Element(IndexedName("sign_focal_length_x", i), r.sign_focal_length_x[i], 1);
      P.Element(IndexedName("exponent_focal_length_x", i), r.exponent_focal_length_x[i], 6);
      Mantissa(P, IndexedName("mantissa_focal_length_x", i), r.mantissa_focal_length_x[i], r.exponent_focal_length_x[i],
               r.prec_focal_length);
      P.Element(IndexedName("sign_focal_length_y", i), r.sign_focal_length_y[i], 1);
      P.Element(IndexedName("exponent_focal_length_y", i), r.exponent_focal_length_y[i], 6);
      Mantissa(P, IndexedName("mantissa_focal_length_y", i), r.mantissa_focal_length_y[i], r.exponent_focal_length_y[i],
               r.prec_focal_length);
      P.Element(IndexedName("sign_principal_point_x", i), r.sign_principal_point_x[i], 1);
      P.Element(IndexedName("exponent_principal_point_x", i), r.exponent_principal_point_x[i], 6);
      Mantissa(P, IndexedName("mantissa_principal_point_x", i), r.mantissa_principal_point_x[i],
               r.exponent_principal_point_x[i], r.prec_principal_point);
      P.Element(IndexedName("sign_principal_point_y", i), r.sign_principal_point_y[i], 1);
      P.Element(IndexedName("exponent_principal_point_y", i), r.exponent_principal_point_y[i], 6);
      Mantissa(P, IndexedName("mantissa_principal_point_y", i), r.mantissa_principal_point_y[i],
               r.exponent_principal_point_y[i], r.prec_principal_point);
      P.Element(IndexedName("sign_skew_factor", i), r.sign_skew_factor[i], 1);
      P.Element(IndexedName("exponent_skew_factor", i), r.exponent_skew_factor[i], 6);
      Mantissa(P, IndexedName("mantissa_skew_factor", i), r.mantissa_skew_factor[i], r.exponent_skew_factor[i],
               r.prec_skew_factor);
    });
  }
  if (r.extrinsic_param_flag != 0) {
    P.Element("prec_rotation_param", r.prec_rotation_param, kVariableBits);
    P.Element("prec_translation_param", r.prec_translation_param, kVariableBits);
    if (!viewsFit) {
      P.Node("...");
      return;
    }
    // The count is widened so that 0xFFFFFFFF plus 1 does not wrap to 0; the return above ensures
    // it fits the arrays.
    ShowCut(P, uint64_t{r.num_views_minus1} + 1, kShown, [&](uint32_t i) {
      for (uint32_t j = 1; j <= 3; ++j) {
        // Builds names such as sign_r[i][j], which the inner loop extends with [k].
        const auto name2 = [&](const char* base) { return IndexedName(IndexedName(base, i), j); };
        for (uint32_t k = 1; k <= 3; ++k) {
          P.Element(IndexedName(name2("sign_r"), k), r.sign_r[i][j][k], 1);
          P.Element(IndexedName(name2("exponent_r"), k), r.exponent_r[i][j][k], 6);
          Mantissa(P, IndexedName(name2("mantissa_r"), k), r.mantissa_r[i][j][k], r.exponent_r[i][j][k],
                   r.prec_rotation_param);
        }
        P.Element(name2("sign_t"), r.sign_t[i][j], 1);
        P.Element(name2("exponent_t"), r.exponent_t[i][j], 6);
        Mantissa(P, name2("mantissa_t"), r.mantissa_t[i][j], r.exponent_t[i][j], r.prec_translation_param);
      }
    });
  }
}

}  // namespace velarin
