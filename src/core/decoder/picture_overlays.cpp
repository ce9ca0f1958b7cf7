#include "decoder/picture_overlays.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace velarin {
namespace {

const TMbKindInfo kKinds[] = {
    {"intra 4x4", {230, 40, 40}},    {"intra 8x8", {240, 130, 30}},
    {"intra 16x16", {250, 200, 60}}, {"I_PCM", {120, 0, 0}},
    {"P", {40, 110, 240}},           {"B list 0", {40, 190, 90}},
    {"B list 1", {30, 200, 200}},    {"B both lists", {160, 80, 220}},
    {"skip", {150, 150, 150}},       {"direct", {240, 120, 200}},
};
static_assert(std::size(kKinds) == static_cast<size_t>(TMbKind::Count));

// Pixels are read and written as words, two at a time, blue in the low byte;
// each pixel's top byte (alpha) is kept as the picture has it.
static_assert(std::endian::native == std::endian::little, "pixels are BGRA words");
constexpr uint32_t kAlphaByte = 0xFF000000u;
constexpr uint64_t kAlphaBytes = 0xFF000000FF000000u;

constexpr uint32_t Word(TColour C) {
  return uint32_t{C.B} | uint32_t{C.G} << 8 | uint32_t{C.R} << 16;
}

// The fills lay a colour over the picture at half strength: per byte,
// (p & c) + ((p ^ c) >> 1) is (p + c) / 2 rounded down, eight bytes at a time.
constexpr uint64_t Half(uint64_t P, uint64_t C) {
  const uint64_t mixed = (P & C) + (((P ^ C) & 0xFEFEFEFEFEFEFEFEu) >> 1);
  return (mixed & ~kAlphaBytes) | (P & kAlphaBytes);
}

// The colours filled over one macroblock, in the order they are laid.
struct TFills {
  uint64_t Colours[3];
  int Count = 0;
  void Add(TColour C) { Colours[Count++] = uint64_t{Word(C)} * 0x100000001u; }
};

class TCanvas {
 public:
  TCanvas(uint8_t* Pixels, int32_t Width, int32_t Height) : FPixels(Pixels), FWidth(Width), FHeight(Height) {}
  void Put(int32_t X, int32_t Y, uint32_t C) {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
    uint32_t w;
    std::memcpy(&w, At(X, Y), 4);
    w = (w & kAlphaByte) | C;
    std::memcpy(At(X, Y), &w, 4);
  }
  // Whole macroblocks at a time, every fill in one pass: a 1080p picture has 8,160 of them.
  void Fill(const TMbArea& A, const TFills& Fills) {
    const int32_t x0 = std::max(A.X, 0), x1 = std::min(A.X + A.Width, FWidth);
    const int32_t y0 = std::max(A.Y, 0), y1 = std::min(A.Y + A.Height, FHeight);
    if (Fills.Count == 0 || x0 >= x1) return;
    const auto mix = [&](uint8_t* P, size_t Bytes) {
      uint64_t w = 0;
      std::memcpy(&w, P, Bytes);
      for (int n = 0; n < Fills.Count; ++n) w = Half(w, Fills.Colours[n]);
      std::memcpy(P, &w, Bytes);
    };
    for (int32_t y = y0; y < y1; ++y) {
      uint8_t* p = At(x0, y);
      int32_t x = x0;
      for (; x + 1 < x1; x += 2, p += 8) mix(p, 8);
      if (x < x1) mix(p, 4);
    }
  }
  void HLine(int32_t X, int32_t Y, int32_t Length, TColour Colour) {
    if (Y < 0 || Y >= FHeight) return;
    const int32_t x1 = std::min(X + Length, FWidth);
    for (int32_t x = std::max(X, 0); x < x1; ++x) Put(x, Y, Word(Colour));
  }
  void VLine(int32_t X, int32_t Y, int32_t Length, TColour Colour) {
    if (X < 0 || X >= FWidth) return;
    const int32_t y1 = std::min(Y + Length, FHeight);
    for (int32_t y = std::max(Y, 0); y < y1; ++y) Put(X, y, Word(Colour));
  }
  void Line(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, TColour Colour) {
    const uint32_t c = Word(Colour);
    const int32_t dx = std::abs(X1 - X0), dy = -std::abs(Y1 - Y0);
    const int32_t sx = X0 < X1 ? 1 : -1, sy = Y0 < Y1 ? 1 : -1;
    int32_t error = dx + dy;
    // A vector from a damaged stream may point far outside: the line is cut to a bounded length.
    for (int steps = 0; steps < 4096; ++steps) {
      Put(X0, Y0, c);
      if (X0 == X1 && Y0 == Y1) break;
      const int32_t twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        X0 += sx;
      }
      if (twice <= dx) {
        error += dx;
        Y0 += sy;
      }
    }
  }

 private:
  uint8_t* At(int32_t X, int32_t Y) const { return FPixels + (static_cast<size_t>(Y) * FWidth + X) * 4; }

  uint8_t* FPixels;
  int32_t FWidth;
  int32_t FHeight;
};

void PaintPartitions(TCanvas& Canvas, const TMbArea& A, const TMacroblock& Mb) {
  if (IsIntra(Mb.mb_type) || IsSkip(Mb.mb_type) || Mb.mb_type == TMbType::B_Direct_16x16) return;
  const TMbTypeInfo& info = MbTypeInfo(Mb.mb_type);
  const int32_t scale = A.Height / 16;  // 2 for a field picture's macroblock
  const auto edges = [&](int32_t X, int32_t Y, int32_t W, int32_t H) {
    if (X > 0) Canvas.VLine(A.X + X, A.Y + Y * scale, H * scale, kPartitionColour);
    if (Y > 0) Canvas.HLine(A.X + X, A.Y + Y * scale, W, kPartitionColour);
  };
  for (int part = 0; part < std::max<int>(info.NumMbPart, 1); ++part) {
    const int32_t x = info.NumMbPart == 4 ? 8 * (part % 2) : (info.PartWidth == 8 ? 8 * part : 0);
    const int32_t y = info.NumMbPart == 4 ? 8 * (part / 2) : (info.PartHeight == 8 ? 8 * part : 0);
    edges(x, y, info.PartWidth, info.PartHeight);
    if (info.NumMbPart != 4) continue;
    const TSubMbTypeInfo& sub = SubMbTypeInfo(Mb.sub_mb_type[part]);
    for (int s = 1; s < sub.NumSubMbPart; ++s) {
      const int32_t perRow = 8 / sub.PartWidth;
      edges(x + sub.PartWidth * (s % perRow), y + sub.PartHeight * (s / perRow), sub.PartWidth, sub.PartHeight);
    }
  }
}

void PaintGrid(TCanvas& Canvas, const TPictureMacroblocks& Macroblocks, const TPlacedMacroblock& Placed) {
  const TMacroblock& mb = Placed.Mb;
  const TMbArea a = MbAreaOf(Macroblocks, mb);
  // The left and top edges, in the colour of what they divide.
  const TPlacedMacroblock* left = Macroblocks.At(mb.x - 1, mb.y);
  const TPlacedMacroblock* above = Macroblocks.At(mb.x, mb.y - 1);
  Canvas.VLine(a.X, a.Y, a.Height, left != nullptr && left->Slice != Placed.Slice ? kSliceColour : kGridColour);
  TColour top = kGridColour;
  if (above != nullptr && above->Slice != Placed.Slice)
    top = kSliceColour;
  else if (Macroblocks.Mbaff() && mb.y % 2 == 0)
    top = kPairColour;
  Canvas.HLine(a.X, a.Y, a.Width, top);
}

void PaintVector(TCanvas& Canvas, const TMotionVectorBlock& V) {
  const TColour c = V.List == 0 ? kList0Colour : kList1Colour;
  const int32_t x0 = V.X + V.Width / 2, y0 = V.Y + V.Height / 2;
  // The arrow points where the block's prediction comes from, in whole samples.
  const int32_t x1 = x0 + V.MvX / 4, y1 = y0 + V.MvY / 4;
  Canvas.Line(x0, y0, x1, y1, c);
  const double length = std::hypot(x1 - x0, y1 - y0);
  if (length < 3) return;
  const double ux = (x1 - x0) / length, uy = (y1 - y0) / length;
  for (const double side : {-1.0, 1.0})
    Canvas.Line(x1, y1, x1 - static_cast<int32_t>(std::lround(3 * ux - 2 * side * uy)),
                y1 - static_cast<int32_t>(std::lround(3 * uy + 2 * side * ux)), c);
}

}  // namespace

const std::vector<TOverlayInfo>& Overlays() {
  static const std::vector<TOverlayInfo> kOverlays = {
      {kOverlayGrid, "grid", "Grid"},
      {kOverlayTypes, "types", "Types"},
      {kOverlayPartitions, "partitions", "Partitions"},
      {kOverlayQp, "qp", "QP"},
      {kOverlayBits, "bits", "Bits"},
      {kOverlayVectors, "mv", "Vectors"},
      {kOverlayFields, "fields", "Fields"},
  };
  return kOverlays;
}

bool ParseOverlays(const std::string& List, TOverlaySet& Set, std::string& Unknown) {
  Set = 0;
  size_t from = 0;
  while (from <= List.size()) {
    const size_t comma = std::min(List.find(',', from), List.size());
    const std::string word = List.substr(from, comma - from);
    const auto found =
        std::find_if(Overlays().begin(), Overlays().end(), [&](const TOverlayInfo& o) { return word == o.Name; });
    if (found == Overlays().end()) {
      Unknown = word;
      return false;
    }
    Set |= found->Overlay;
    from = comma + 1;
  }
  return true;
}

TMbKind MbKindOf(const TMacroblock& Mb) {
  const TMbType t = Mb.mb_type;
  if (t == TMbType::I_NxN) return Mb.transform_size_8x8_flag ? TMbKind::Intra8x8 : TMbKind::Intra4x4;
  if (t == TMbType::SI) return TMbKind::Intra4x4;
  if (IsIntra16x16(t)) return TMbKind::Intra16x16;
  if (t == TMbType::I_PCM) return TMbKind::IntraPCM;
  if (IsSkip(t)) return TMbKind::Skip;
  if (t == TMbType::B_Direct_16x16) return TMbKind::Direct;
  if (t < TMbType::B_Direct_16x16) return TMbKind::P;
  const TMbTypeInfo& info = MbTypeInfo(t);
  bool l0 = false, l1 = false;
  const auto take = [&](TPredMode Pred) {
    l0 = l0 || Pred == TPredMode::Pred_L0 || Pred == TPredMode::BiPred;
    l1 = l1 || Pred == TPredMode::Pred_L1 || Pred == TPredMode::BiPred;
  };
  if (info.NumMbPart == 4)
    for (const TSubMbType sub : Mb.sub_mb_type) take(SubMbTypeInfo(sub).Pred);
  else
    for (int part = 0; part < info.NumMbPart; ++part) take(info.Pred[part]);
  if (l0 && l1) return TMbKind::BBi;
  if (l1) return TMbKind::BL1;
  return l0 ? TMbKind::BL0 : TMbKind::Direct;
}

const TMbKindInfo& MbKindInfo(TMbKind Kind) { return kKinds[static_cast<size_t>(Kind)]; }

TColour HeatColour(double Value) {
  const double v = std::clamp(Value, 0.0, 1.0) * 3;
  const auto mix = [](TColour A, TColour B, double T) {
    return TColour{static_cast<uint8_t>(A.R + (B.R - A.R) * T), static_cast<uint8_t>(A.G + (B.G - A.G) * T),
                   static_cast<uint8_t>(A.B + (B.B - A.B) * T)};
  };
  constexpr TColour kStops[] = {{0, 0, 255}, {0, 200, 0}, {255, 230, 0}, {255, 0, 0}};
  const int at = std::min(static_cast<int>(v), 2);
  return mix(kStops[at], kStops[at + 1], v - at);
}

THeatRange QpRange() { return {0, 51}; }

THeatRange BitsRange(const TPictureMacroblocks& Macroblocks) {
  THeatRange range;
  for (const TPlacedMacroblock& p : Macroblocks.All()) range.High = std::max(range.High, p.Mb.bits);
  return range;
}

TMbArea MbAreaOf(const TPictureMacroblocks& Macroblocks, const TMacroblock& Mb) {
  if (Macroblocks.FieldPicture()) return {Mb.x * 16, Mb.y * 32, 16, 32};
  return {Mb.x * 16, Mb.y * 16, 16, 16};
}

void PaintOverlays(TPreviewPicture& Picture, const TPictureMacroblocks& Macroblocks, TOverlaySet Set) {
  if (Picture.Width <= 0 || Picture.Height <= 0 ||
      Picture.Bytes.size() != static_cast<size_t>(Picture.Width) * Picture.Height * 4)
    return;
  PaintOverlays(Picture.Bytes.data(), Picture.Width, Picture.Height, Picture.Vectors, Macroblocks, Set);
}

void PaintOverlays(uint8_t* Pixels, int32_t Width, int32_t Height, const std::vector<TMotionVectorBlock>& Vectors,
                   const TPictureMacroblocks& Macroblocks, TOverlaySet Set) {
  TCanvas canvas(Pixels, Width, Height);
  const THeatRange bits = BitsRange(Macroblocks);
  const auto heat = [](int32_t Value, THeatRange Range) {
    return HeatColour(Range.High > Range.Low ? double(Value - Range.Low) / (Range.High - Range.Low) : 0.0);
  };
  for (const TPlacedMacroblock& p : Macroblocks.All()) {
    const TMbArea a = MbAreaOf(Macroblocks, p.Mb);
    TFills fills;
    if (Set & kOverlayTypes) fills.Add(MbKindInfo(MbKindOf(p.Mb)).Colour);
    if (Set & kOverlayQp) fills.Add(heat(p.Mb.QPY, QpRange()));
    if (Set & kOverlayBits) fills.Add(heat(p.Mb.bits, bits));
    canvas.Fill(a, fills);
    if (Set & kOverlayFields && p.Mb.field)
      for (int32_t y = 2; y < a.Height; y += 4) canvas.HLine(a.X + 2, a.Y + y, a.Width - 4, kFieldColour);
    if (Set & kOverlayPartitions) PaintPartitions(canvas, a, p.Mb);
    if (Set & kOverlayGrid) PaintGrid(canvas, Macroblocks, p);
  }
  if (Set & kOverlayVectors)
    for (const TMotionVectorBlock& v : Vectors) PaintVector(canvas, v);
}

}  // namespace velarin
