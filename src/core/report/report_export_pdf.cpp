#include "report/report_export_pdf.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "report/maker.h"
#include "report/module_kinds.h"
#include "report/report_text.h"

namespace velarin {
namespace {

constexpr const char* kTitle = "Torvane - Media Validation Report";
// A4 in points, and the margins around the text.
constexpr double kPageWidth = 595.28, kPageHeight = 841.89;
constexpr double kLeft = 42, kRight = kPageWidth - 42, kTop = 36, kBottom = kPageHeight - 36;
constexpr double kHeaderHeight = 24, kFooterHeight = 24;
constexpr double kBodyTop = kTop + kHeaderHeight + 6, kBodyBottom = kBottom - kFooterHeight - 6;
// The column widths: 3, 17, 7, 7 and 50 parts of the text width, which they
// share out whole.
constexpr double kColumnParts[5] = {3, 17, 7, 7, 50};
constexpr double kAllParts = 84;
constexpr double kCellGap = 4;

struct TLayoutDeleter {
  void operator()(PangoLayout* Layout) const { g_object_unref(Layout); }
};
using TLayout = std::unique_ptr<PangoLayout, TLayoutDeleter>;

// A layout of Markup-free Text in Font, wrapped at Width points (0: no wrap).
TLayout MakeLayout(cairo_t* Cr, const std::string& Text, const char* Font, double Width,
                   PangoAlignment Alignment = PANGO_ALIGN_LEFT) {
  TLayout layout(pango_cairo_create_layout(Cr));
  PangoFontDescription* font = pango_font_description_from_string(Font);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  if (Width > 0) {
    pango_layout_set_width(layout.get(), static_cast<int>(Width * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_alignment(layout.get(), Alignment);
  const std::string text = VisibleText(Text);
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  return layout;
}

double LayoutHeight(PangoLayout* Layout) {
  int width = 0, height = 0;
  pango_layout_get_size(Layout, &width, &height);
  return static_cast<double>(height) / PANGO_SCALE;
}

void Draw(cairo_t* Cr, PangoLayout* Layout, double X, double Y) {
  cairo_move_to(Cr, X, Y);
  pango_cairo_show_layout(Cr, Layout);
}

void Rule(cairo_t* Cr, double Y, double Grey, double Width) {
  cairo_set_source_rgb(Cr, Grey, Grey, Grey);
  cairo_set_line_width(Cr, Width);
  cairo_move_to(Cr, kLeft, Y);
  cairo_line_to(Cr, kRight, Y);
  cairo_stroke(Cr);
  cairo_set_source_rgb(Cr, 0, 0, 0);
}

cairo_status_t WriteToFile(void* File, const unsigned char* Data, unsigned int Length) {
  return static_cast<TOutputFile*>(File)->Write(Data, Length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

class TPdfWriter {
 public:
  TPdfWriter(TOutputFile& File, const std::string& Created)
      : FSurface(cairo_pdf_surface_create_for_stream(WriteToFile, &File, kPageWidth, kPageHeight)),
        FCr(cairo_create(FSurface)),
        FCreated(Created) {
    cairo_pdf_surface_set_metadata(FSurface, CAIRO_PDF_METADATA_TITLE, kTitle);
    cairo_pdf_surface_set_metadata(FSurface, CAIRO_PDF_METADATA_CREATOR, kMakerName);
  }
  ~TPdfWriter() {
    cairo_destroy(FCr);
    cairo_surface_destroy(FSurface);
  }
  cairo_t* Cr() const { return FCr; }
  void SetPageCount(int PageCount) { FPageCount = PageCount; }

  // Header and footer of page Page (from 1).
  void Frame(int Page) {
    Draw(FCr, MakeLayout(FCr, kTitle, "Georgia 11", 0).get(), kLeft, kTop);
    TLayout web = MakeLayout(FCr, kMakerWebAddress, "Georgia Italic 11", kRight - kLeft, PANGO_ALIGN_RIGHT);
    PangoAttrList* underline = pango_attr_list_new();
    pango_attr_list_insert(underline, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(web.get(), underline);
    pango_attr_list_unref(underline);
    Draw(FCr, web.get(), kLeft, kTop);
    Rule(FCr, kTop + kHeaderHeight, 0, 0.8);
    Rule(FCr, kBottom - kFooterHeight, 0, 0.5);
    Draw(FCr, MakeLayout(FCr, FCreated, "Georgia 11", 0).get(), kLeft, kBottom - kFooterHeight + 4);
    const std::string number = "Page " + std::to_string(Page) + "/" + std::to_string(FPageCount);
    Draw(FCr, MakeLayout(FCr, number, "Georgia 11", kRight - kLeft, PANGO_ALIGN_RIGHT).get(), kLeft,
         kBottom - kFooterHeight + 4);
  }
  void NextPage() { cairo_show_page(FCr); }
  bool Finish() {
    cairo_surface_finish(FSurface);
    return cairo_surface_status(FSurface) == CAIRO_STATUS_SUCCESS;
  }
  void Bookmark(const char* Name, double Y) {
    const std::string link = "page=1 pos=[" + std::to_string(kLeft) + " " + std::to_string(Y) + "]";
    cairo_pdf_surface_add_outline(FSurface, CAIRO_PDF_OUTLINE_ROOT, Name, link.c_str(),
                                  static_cast<cairo_pdf_outline_flags_t>(0));
  }

 private:
  cairo_surface_t* FSurface;
  cairo_t* FCr;
  std::string FCreated;
  int FPageCount = 0;
};

// The table: one row of five cells, each wrapped in its column.
using TColumns = std::array<double, 5>;
struct TRowLayouts {
  std::array<TLayout, 5> Cells;
  double Height = 0;
};

double TextWidth(cairo_t* Cr, const std::string& Text, const char* Font) {
  int width = 0, height = 0;
  pango_layout_get_size(MakeLayout(Cr, Text, Font, 0).get(), &width, &height);
  return static_cast<double>(width) / PANGO_SCALE;
}

// Each column's share of the text width, widened where its longest number or
// name would not fit (such a text is one word and is never broken); the
// message column gives up what the others need.
TColumns ColumnWidths(cairo_t* Cr, const std::array<std::string, 5>& Headings,
                      const std::vector<std::array<std::string, 5>>& Rows) {
  TColumns widths;
  for (size_t c = 0; c < 5; ++c) widths[c] = (kRight - kLeft) * kColumnParts[c] / kAllParts;
  std::array<std::string, 5> longest;
  for (const auto& cells : Rows)
    for (size_t c = 0; c < 4; ++c)
      if (cells[c].size() > longest[c].size()) longest[c] = cells[c];
  double taken = 0;
  for (size_t c = 0; c < 4; ++c) {
    const double natural =
        std::max(TextWidth(Cr, Headings[c], "Georgia Bold 8"), TextWidth(Cr, longest[c], "Georgia 8")) + kCellGap;
    widths[c] = std::max(widths[c], natural);
    taken += widths[c];
  }
  widths[4] = std::max(kRight - kLeft - taken, (kRight - kLeft) / 4);
  return widths;
}

TRowLayouts LayRow(cairo_t* Cr, const TColumns& Widths, const std::array<std::string, 5>& Cells, const char* Font) {
  TRowLayouts row;
  for (size_t c = 0; c < 5; ++c) {
    row.Cells[c] = MakeLayout(Cr, Cells[c], Font, Widths[c] - kCellGap);
    row.Height = std::max(row.Height, LayoutHeight(row.Cells[c].get()));
  }
  row.Height += 2;
  return row;
}

void DrawRow(cairo_t* Cr, const TColumns& Widths, const TRowLayouts& Row, double Y) {
  double x = kLeft;
  for (size_t c = 0; c < 5; ++c) {
    Draw(Cr, Row.Cells[c].get(), x, Y);
    x += Widths[c];
  }
}

const std::array<std::string, 5> kHeadings = {"#", "Module", "Stream", "Type", "Message"};

// Lays the body out, and draws it when Writer is given; answers the pages used.
int LayBody(cairo_t* Cr, TPdfWriter* Writer, const std::string& MediaFileName,
            const std::vector<std::array<std::string, 5>>& Rows) {
  int page = 1;
  if (Writer != nullptr) Writer->Frame(page);
  double y = kBodyTop;
  TLayout file = MakeLayout(Cr, "File : " + MediaFileName, "Georgia 8", kRight - kLeft);
  pango_layout_set_justify(file.get(), TRUE);
  y += LayoutHeight(file.get()) / 2;  // half a line
  if (Writer != nullptr) Draw(Cr, file.get(), kLeft, y);
  y += LayoutHeight(file.get()) + 4;
  const TColumns widths = ColumnWidths(Cr, kHeadings, Rows);
  const TRowLayouts heading = LayRow(Cr, widths, kHeadings, "Georgia Bold 8");
  auto headings = [&] {
    if (Writer != nullptr) {
      DrawRow(Cr, widths, heading, y);
      Rule(Cr, y + heading.Height, 0.6, 0.8);
    }
    y += heading.Height + 3;
  };
  if (Writer != nullptr) Writer->Bookmark("bookmarkname", y);
  headings();
  for (const auto& cells : Rows) {
    const TRowLayouts row = LayRow(Cr, widths, cells, "Georgia 8");
    if (y + row.Height > kBodyBottom && y > kBodyTop + heading.Height + 3) {
      ++page;
      if (Writer != nullptr) {
        Writer->NextPage();
        Writer->Frame(page);
      }
      y = kBodyTop;
      headings();
    }
    if (Writer != nullptr) DrawRow(Cr, widths, row, y);
    y += row.Height;
  }
  return page;
}

}  // namespace

bool TZebReportExportPDF::Begin(const std::string& FileName) {
  FMediaFileName = FileName;
  FRows.clear();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char created[32];
  std::strftime(created, sizeof created, "%H:%M:%S %d.%m.%Y", &local);
  FCreated = created;
  return true;
}

bool TZebReportExportPDF::Write(int32_t Index, int32_t Module, int32_t ReportType, const std::string& ReportMessage,
                                int32_t StreamID) {
  FRows.push_back({std::to_string(Index + 1), ModuleKindName(static_cast<uint32_t>(Module)), StreamText(StreamID),
                   ReportTypeName(ReportType), ReportMessage});
  return true;
}

bool TZebReportExportPDF::End() {
  bool written;
  {
    // The first pass counts the pages for "Page n/m"; the second, with the
    // same surface and so the same font metrics, draws them.
    TPdfWriter writer(Output(), FCreated);
    writer.SetPageCount(LayBody(writer.Cr(), nullptr, FMediaFileName, FRows));
    LayBody(writer.Cr(), &writer, FMediaFileName, FRows);
    written = writer.Finish();
  }
  FRows.clear();
  return written;
}

}  // namespace velarin
