// multiview_acquisition_info( ) SEI (payloadType 40): intrinsic and extrinsic
// camera parameters of the views, as sign, exponent and mantissa.
#pragma once

#include <cstdint>

#include "bitstream/bit_stream4.h"
#include "syntax/syntax_tree.h"

namespace velarin {

constexpr uint32_t kMaxAcquisitionViews = 1024;

struct Tmultiview_acquisition_info {
  uint32_t num_views_minus1;
  uint32_t intrinsic_param_flag;
  uint32_t extrinsic_param_flag;
  uint32_t intrinsic_params_equal;
  uint32_t prec_focal_length;
  uint32_t prec_principal_point;
  uint32_t prec_skew_factor;
  // Not a syntax element: the number of intrinsic parameter sets read.
  uint32_t num_of_param_sets;
  uint32_t sign_focal_length_x[kMaxAcquisitionViews];
  uint32_t exponent_focal_length_x[kMaxAcquisitionViews];
  uint32_t mantissa_focal_length_x[kMaxAcquisitionViews];
  uint32_t sign_focal_length_y[kMaxAcquisitionViews];
  uint32_t exponent_focal_length_y[kMaxAcquisitionViews];
  uint32_t mantissa_focal_length_y[kMaxAcquisitionViews];
  uint32_t sign_principal_point_x[kMaxAcquisitionViews];
  uint32_t exponent_principal_point_x[kMaxAcquisitionViews];
  uint32_t mantissa_principal_point_x[kMaxAcquisitionViews];
  uint32_t sign_principal_point_y[kMaxAcquisitionViews];
  uint32_t exponent_principal_point_y[kMaxAcquisitionViews];
  uint32_t mantissa_principal_point_y[kMaxAcquisitionViews];
  uint32_t sign_skew_factor[kMaxAcquisitionViews];
  uint32_t exponent_skew_factor[kMaxAcquisitionViews];
  uint32_t mantissa_skew_factor[kMaxAcquisitionViews];
  uint32_t prec_rotation_param;
  uint32_t prec_translation_param;
  // Rows, columns and components are numbered 1 to 3; index 0 is not used.
  uint32_t sign_r[kMaxAcquisitionViews][4][4];
  uint32_t exponent_r[kMaxAcquisitionViews][4][4];
  uint32_t mantissa_r[kMaxAcquisitionViews][4][4];
  uint32_t sign_t[kMaxAcquisitionViews][4];
  uint32_t exponent_t[kMaxAcquisitionViews][4];
  uint32_t mantissa_t[kMaxAcquisitionViews][4];
};

// Bits of a mantissa: Max(0, Precision - 30) for exponent 0, otherwise
// Max(0, Exponent + Precision - 31).
int64_t GetAcquisitionMantissaLength(uint32_t Exponent, uint32_t Precision);

// More views than the arrays hold end the payload (one log line). A mantissa
// longer than 32 bits keeps its last 32 bits.
void Parse_multiview_acquisition_info(TBitStream4& Reader, Tmultiview_acquisition_info& Record);
void Update_TreeView_multiview_acquisition_info(TSyntaxTree& Tree, TNodeId Parent,
                                                const Tmultiview_acquisition_info& Record);

}  // namespace velarin
