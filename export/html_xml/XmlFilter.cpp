// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/html_xml/XmlFilter.h"

#include <cmath>

#include "export/codecs/Encoders.h"
#include "platform/Numbers.h"
#include "platform/Pictures.h"
#include "platform/Rounding.h"
#include "platform/fonts/Fonts.h"
#include "report_run/Report.h"

namespace tracinor {
namespace {

// The document type definition after the two processing instructions.
constexpr const char* kDocumentType[] = {
    "<!DOCTYPE RXDocument [",
    "<!ELEMENT RXDocument (Header, Page*)>",
    "<!ELEMENT Header (Title*, DocType*, Creator*, Author*, Date*, Copyright*, Orientation*)>",
    "<!ELEMENT DocType (#PCDATA)>",
    "<!ELEMENT Title (#PCDATA)>",
    "<!ELEMENT Creator (#PCDATA)>",
    "<!ELEMENT Author (#PCDATA)>",
    "<!ELEMENT Date (#PCDATA)>",
    "<!ELEMENT Copyright (#PCDATA)>",
    "<!ELEMENT Orientation (#PCDATA)>",
    "<!ELEMENT Page (Item*)>",
    "<!ELEMENT Item (#PCDATA)>",
    "<!ELEMENT Contents (#PCDATA)>",
    "<!ATTLIST Header Units CDATA \"mm\">",
    "<!ATTLIST Header Pagewidth CDATA \"210\">",
    "<!ATTLIST Header Pageheight CDATA \"297\">",
    "<!ATTLIST Header PaperName CDATA \"A4\">",
    "<!ATTLIST Header Layers CDATA \"3\">",
    "<!ATTLIST Item Type CDATA \"Text\">",
    "<!ATTLIST Item XPos CDATA \"0\">",
    "<!ATTLIST Item YPos CDATA \"0\">",
    "<!ATTLIST Item Font CDATA \"Arial\">",
    "<!ATTLIST Item Height CDATA \"12\">",
    "<!ATTLIST Item Color CDATA \"Black\">",
    "<!ATTLIST Item BackColor CDATA \"White\">",
    "<!ATTLIST Item Weight CDATA \"Normal\">",
    "<!ATTLIST Item Decoration CDATA \"None\">",
    "<!ATTLIST Item Width CDATA \"1\">",
    "<!ATTLIST Item Height CDATA \"1\">",
    "<!ATTLIST Item Shape CDATA \"0\">",
    "<!ATTLIST Item ControlID CDATA \"000000\">",
    "<!ATTLIST Item DBRecordNo CDATA \"0\">",
    "<!-- 0=rect, 1=ellipse, 2=hline,3=vline,4=roundrect-->",
    "<!ATTLIST Item Linewidth CDATA \"1\">",
    "<!ATTLIST Item FillType CDATA \"0\">",
    "<!ATTLIST Item Layer CDATA \"0\">",
    "<!ATTLIST Item Opacity CDATA \"1\">",
    "<!ATTLIST Item ImageFile CDATA \"\">",
    "<!ATTLIST Item Compression CDATA \"None\">",
    "<!ATTLIST Item Xscale CDATA \"1.0\">",
    "<!ATTLIST Item Yscale CDATA \"1.0\">",
    "<!ATTLIST Item Extra CDATA \"\">",
    "<!ATTLIST Page Number CDATA \"1\">",
    "]>",
};

// Counts bytes of data, not characters of text: a full line holds 4096 digits before its line end.
constexpr size_t kHexLineBytes = 2048;

// Millimetres of screen pixels.
double Millimetres(double pixels) {
    // Works in double throughout, so a fraction of a pixel is kept. A length of
    // kScreenPixelsPerInch pixels gives 25.4.
    return pixels * 25.4 / kScreenPixelsPerInch;
}

// The date follows the local time zone, not UTC. localtime_r fills the structure it is handed, so
// no static buffer shared with other callers is involved.
std::tm Today() {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    return today;
}

// Upper-case hexadecimal digits, high half first, in lines of 2048 bytes each ended by carriage
// return and line feed.
std::string HexLines(const ByteStream& data) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Rounds up so that a partial last line is counted too: 5000 bytes make 3 lines, and the text
    // gets 10000 + 6 characters. Empty data makes no line and gives an empty text.
    const size_t lines = (data.size() + kHexLineBytes - 1) / kHexLineBytes;
    // The loop writes through a bare pointer into this buffer, so the size reserved here and the
    // characters written there must agree. A change to the line length or the line end touches
    // both.
    std::string text(data.size() * 2 + lines * 2, '\0');
    char* out = text.data();
    for (size_t i = 0; i < data.size(); ++i) {
        *out++ = kDigits[data[i] >> 4];
        *out++ = kDigits[data[i] & 0x0F];
        // The second test ends a short last line. When the last byte also fills its line, both
        // tests hold but one line end is written, so 4096 bytes give exactly 2 lines.
        if ((i + 1) % kHexLineBytes == 0 || i + 1 == data.size()) {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
    return text;
}

// Writes the low byte first whatever the byte order of the machine: 3780 in 4 bytes goes out as C4
// 0E 00 00. `bytes` may be at most 4, because the value has 32 bits to shift through.
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

// Goes over the source once and appends to a second string, so the ampersand of an inserted entity
// is not escaped again. Each byte counts as one character, as in a single-byte code page.
std::string XmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (const char c : text) {
        // The unsigned copy matters where char is signed: an accented letter above 0x7F would be
        // negative there, miss the cases below and fail the test against 0x20, and so vanish from
        // the text.
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '"':
            out += "&quot;";
            break;
        // A parser turns a raw carriage return into a line feed, and every one of the three
        // into a blank inside an attribute value; references reach the reader unchanged.
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        // Bytes Windows-1252 leaves undefined stop a reader's decoder; as references they
        // are the C1 controls the code page conversion gives them.
        case 0x81:
        case 0x8D:
        case 0x8F:
        case 0x90:
        case 0x9D:
            out += "&#" + std::to_string(byte) + ";";
            break;
        default:
            // The other control characters are no characters of XML 1.0, not even as
            // references: they are left out.
            if (byte >= 0x20) out += c;
        }
    }
    return out;
}

std::vector<uint8_t> BmpFile(const Bitmap& bitmap) {
    // A negative size counts as zero, which leaves a file of the 54 header bytes alone.
    const uint32_t width = static_cast<uint32_t>(std::max(bitmap.width, 0));
    const uint32_t height = static_cast<uint32_t>(std::max(bitmap.height, 0));
    // Each row of a bitmap file fills a multiple of 4 bytes. A width of 5 needs 15 bytes and takes
    // 16; a width of 4 needs 12 and takes 12.
    const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = rowBytes * height;
    std::vector<uint8_t> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutLittleEndian(out, 54 + imageBytes, 4); // file size
    PutLittleEndian(out, 0, 4);               // reserved
    PutLittleEndian(out, 54, 4);              // offset of the pixels
    PutLittleEndian(out, 40, 4);              // size of the information header
    PutLittleEndian(out, width, 4);
    PutLittleEndian(out, height, 4); // positive: rows bottom up
    PutLittleEndian(out, 1, 2);      // planes
    PutLittleEndian(out, 24, 2);     // bits a pixel
    PutLittleEndian(out, 0, 4);      // no compression
    PutLittleEndian(out, imageBytes, 4);
    PutLittleEndian(out, 3780, 4); // 96 pixels per inch, in pixels per metre
    PutLittleEndian(out, 3780, 4);
    PutLittleEndian(out, 0, 4); // colours used
    PutLittleEndian(out, 0, 4); // important colours
    // The file header of 14 bytes and the information header of 40 are in place by now. Growing
    // the vector fills the rest with zeros, which also sets the padding bytes the loop below steps
    // over.
    out.resize(54 + imageBytes, 0);
    uint8_t* dest = out.data() + 54;
    // Tests before it decrements, so the unsigned counter runs from height - 1 down to 0 and a
    // height of 0 skips the loop. The last source row therefore lands first in the file.
    for (uint32_t row = height; row-- > 0; dest += rowBytes) {
        const uint8_t* pixel = bitmap.Pixel(0, static_cast<int>(row));
        for (uint32_t col = 0; col < width; ++col, pixel += 3) {
            // The file wants blue, green, red, while the bitmap holds red first, so the outer two
            // bytes change places.
            dest[col * 3] = pixel[2];
            dest[col * 3 + 1] = pixel[1];
            dest[col * 3 + 2] = pixel[0];
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// TRpXDocumentFilter

TRpXDocumentFilter::TRpXDocumentFilter(std::string fileName)
    : TRpXDocumentFilter(std::move(fileName), RegionalSettings::Current(), Today()) {}

// DocumentDate is declared before Regional and is therefore initialised first. It has to be
// formatted with the parameter, since the member does not hold its settings yet at that point.
TRpXDocumentFilter::TRpXDocumentFilter(std::string fileName, const RegionalSettings& regional,
                                       const std::tm& today)
    : TRpXAbstractExportFilter(std::move(fileName)), DocumentDate(regional.FormatShortDate(today)),
      Regional(regional) {}

TRpXDocumentFilter::~TRpXDocumentFilter() = default;

std::string TRpXDocumentFilter::GetDescription() const {
    return "RpX document (XML)";
}
std::string TRpXDocumentFilter::GetExtension() const {
    return "RpX";
}
std::string TRpXDocumentFilter::GetFilterName() const {
    return "RpX document (XML)";
}
bool TRpXDocumentFilter::GetStreaming() const {
    return false;
}

// The hook comes after the inherited step, so it is called when the base has done its own work for
// the page.
void TRpXDocumentFilter::MarkPageDone() {
    TRpXAbstractExportFilter::MarkPageDone();
    PageDoneHook();
}

// The line end is a separate write, so an empty text still gives an empty line.
void TRpXDocumentFilter::Line(std::string_view text) {
    WriteText(text);
    WriteText("\r\n");
}

// "%W.Df" with the regional decimal separator: at least `width` characters, padded on the right
// when left-aligned, on the left otherwise.
std::string TRpXDocumentFilter::Real(double value, int decimals, int width,
                                     bool leftAligned) const {
    std::string text = FormatFixed(value, decimals);
    const size_t point = text.find('.');
    // The separator is the locale's, escaped as any text in an attribute's value.
    if (point != std::string::npos) text.replace(point, 1, XmlEscape(Regional.decimalSeparator));
    // Pads after the separator has been put in, so its full length counts towards the width. 1
    // with 3 decimals and width 6 gives one blank and then 1.000; a longer number is never cut.
    if (static_cast<int>(text.size()) < width) {
        const std::string pad(static_cast<size_t>(width) - text.size(), ' ');
        text = leftAligned ? text + pad : pad + text;
    }
    return text;
}

// A filter without an owner still needs a printer to measure aligned text. The fallback is mutable
// because this const method hands out a reference that can be changed.
TRpPrinter& TRpXDocumentFilter::RunPrinter() const {
    return Owner() ? *Owner()->Printer() : fallbackPrinter_;
}

void TRpXDocumentFilter::Start(int paperWidth, int paperHeight, const TRpFont& font) {
    // The inherited Start has to come before the first Line, as the base holds the output stream
    // that Line writes to.
    TRpXAbstractExportFilter::Start(paperWidth, paperHeight, font);
    if (TrimBlanks(EncodingName).empty())
        Line("<?xml version=\"1.0\"?>");
    else
        Line("<?xml version=\"1.0\" encoding=\"" + EncodingName + "\"?>");
    const std::string styleSheet =
        TrimBlanks(StyleSheetReference).empty() ? "RXDStylesheet.xsl" : StyleSheetReference;
    Line("<?xml-stylesheet type=\"text/xsl\" href=\"" + styleSheet + "\"?>");
    for (const char* line : kDocumentType)
        Line(line);

    Line("<RXDocument>");
    // Paper sizes arrive in tenths of a millimetre: a width of 2100 is written as 210.00, which
    // fills the 6 characters without padding.
    Line("<Header Pagewidth=\"" + Real(paperWidth * 0.1, 2, 6, false) + "\" Pageheight=\"" +
         Real(paperHeight * 0.1, 2, 6, false) + "\" PaperName=\"A4\" Units=\"mm\">");
    // The escaped text replaces the public fields themselves: a Title set to "A & B" reads "A
    // &amp; B" once Start has run.
    for (std::string* field :
         {&Title, &DocType, &Creator, &Author, &DocumentDate, &Copyright, &Orientation})
        *field = XmlEscape(*field);
    // The order of these elements is the one the Header declaration in kDocumentType demands.
    // Moving one here without moving it there makes the document invalid against its own
    // definition.
    Line("   <Title>" + Title + "</Title>");
    Line("   <DocType>" + DocType + "</DocType>");
    Line("   <Creator>" + Creator + "</Creator>");
    Line("   <Author>" + Author + "</Author>");
    Line("   <Date>" + DocumentDate + "</Date>");
    Line("   <Copyright>" + Copyright + "</Copyright>");
    Line("   <Orientation>" + Orientation + "</Orientation>");
    Line("</Header>");
}

// Nothing is written here because the end tag of a page is left to the next NewPage or, for the
// last page, to Finish.
void TRpXDocumentFilter::EndPage() {}

void TRpXDocumentFilter::NewPage() {
    // pageNumber_ is the number of the page to open next, so 1 means that no page is open yet. The
    // first call writes only the start tag for page 1 and leaves the counter at 2; the second
    // closes page 1 first.
    if (pageNumber_ > 1) Line("</Page>");
    Line("<Page Number=\"" + std::to_string(pageNumber_) + "\">");
    ++pageNumber_;
}

void TRpXDocumentFilter::TextOut(double x, double y, const TRpFont& font, TColor,
                                 TAlignment alignment, const std::string& text) {
    // Text positions come in tenths of a millimetre, unlike those of shapes and pictures, which
    // are taken as screen pixels.
    double xPos = x / 10.0;
    // The item has no attribute for alignment, so right-aligned and centred text is turned into
    // the left edge a reader can place it at.
    if (alignment != taLeftJustify) {
        TRpPrinter& printer = RunPrinter();
        const double p = printer.XPos(x);
        // Outer blanks do not count for the width, though the element below keeps the text with
        // its blanks.
        const double w = printer.Canvas().TextWidth(font, TrimBlanks(text));
        const double left =
            static_cast<double>(Round(alignment == taRightJustify ? p - w : p - w / 2));
        // The edge was worked out in printer units. Dividing by XFactor and ten brings it to the
        // millimetres of the left-aligned case.
        xPos = left * 0.1 / printer.XFactor;
    }
    Line("<Item Type=\"Text\" Layer=\"0\" Font=\"" + XmlEscape(font.Name) + "\" XPos=\"" +
         Real(xPos, 2, 4, true) + "\" YPos=\"" + Real(y / 10.0, 2, 4, true) + "\" Height=\"" +
         std::to_string(font.Size) + "\" Color=\"" + ColorText(font.Color) + "\" Weight=\"" +
         (font.Bold() ? "Bold" : "normal") + "\" Decoration=\"" +
         (font.Italic() ? "Italic" : "none") + "\" ControlID=\"nc\" DBRecordNo=\"0\">" +
         XmlEscape(text) + "</Item>");
}

void TRpXDocumentFilter::GraphicOut(double x, double y, const TRpControl& control) {
    // Whatever is not a shape goes out as a picture, even a control that is no TRpImage.
    if (const auto* shape = dynamic_cast<const TRpShape*>(&control))
        ShapeOut(x, y, *shape);
    else
        PictureOut(x, y, control);
}

void TRpXDocumentFilter::ShapeOut(double x, double y, const TRpShape& shape) {
    // Only a rectangle is written as filled. A circle with a solid brush still gets layer 1 and
    // Outline, though its BackColor carries the brush colour.
    const bool fill = shape.Brush.Style != bsClear && shape.Shape == rpsRectangle;
    int number = static_cast<int>(shape.Shape);
    // The two line shapes get the numbers the document type definition lists for them, 3 and 2,
    // whatever position they have in the enumeration.
    if (shape.Shape == rpsVertLine) number = 3;
    if (shape.Shape == rpsHorLine) number = 2;
    // Half a millimetre is the least extent written, so a line control of width 0 still gets 0.50
    // and does not disappear in a reader.
    const double width = std::max(Millimetres(shape.Width), 0.5);
    const double height = std::max(Millimetres(shape.Height), 0.5);
    Line(std::string("<Item Type=\"Graphic\" Layer=\"") + (fill ? "2" : "1") + "\" XPos=\"" +
         Real(Millimetres(x), 2, 4, true) + "\" YPos=\"" + Real(Millimetres(y), 2, 4, true) +
         "\" Linewidth=\"" + Real(Millimetres(shape.Pen.Width), 2, 4, true) + "\" Shape=\"" +
         std::to_string(number) + "\" Width=\"" + Real(width, 2, 4, true) + "\" Height=\"" +
         Real(height, 2, 4, true) + "\" Color=\"" + ColorText(shape.Pen.Color) + "\" BackColor=\"" +
         ColorText(shape.Brush.Color) + "\" FillType=\"" + (fill ? "Fill" : "Outline") +
         "\" ControlID=\"" + XmlEscape(shape.Name) + "\" DBRecordNo=\"0\"></Item>");
}

void TRpXDocumentFilter::PictureOut(double x, double y, const TRpControl& control) {
    // The control's picture is drawn on a bitmap of the control's size (blank for a control
    // that holds none).
    const int width = std::max(control.Width, 0), height = std::max(control.Height, 0);
    const double boxWidth = width, boxHeight = height;
    // For an image the scale becomes millimetres per pixel, because the Width and Height
    // attributes below are in pixels. Other controls, and a side of length 0 that could not be
    // divided by, keep 1.
    double sx = 1, sy = 1;
    const auto* image = dynamic_cast<const TRpImage*>(&control);
    if (image) {
        if (width > 0) sx = Millimetres(control.Width) / width;
        if (height > 0) sy = Millimetres(control.Height) / height;
    }
    const double xScale = width > 0 ? boxWidth / width * sx : sx;
    const double yScale = height > 0 ? boxHeight / height * sy : sy;
    // The attribute names the encoding the data really has.
    const std::string compression = CompressImages ? "LZW" : "None";

    bool handled = false;
    std::string reference;
    // Calling an empty std::function throws, hence the test. Without a hook `handled` stays false
    // and the picture branch is taken.
    if (OnImageReference) OnImageReference(*this, control, handled, reference);
    std::string tag = "<Item Type=\"Image\" XPos=\"" + Real(Millimetres(x), 2, 4, true) +
                      "\" YPos=\"" + Real(Millimetres(y), 2, 4, true) + "\" Width=\"" +
                      std::to_string(width) + "\" Height=\"" + std::to_string(height) +
                      "\" Layer=\"1\" Xscale =\"" + Real(xScale, 3, 6, false) + "\" Yscale =\"" +
                      Real(yScale, 3, 6, false) + "\" Compression=\"" + compression + "\" ";
    // The tag is still open here, and each branch adds its last attributes and the closing
    // bracket.
    if (handled) {
        WriteText(tag + "ImageFile=\"" + XmlEscape(reference) + "\">");
    } else {
        WriteText(tag + "ControlID=\"" + XmlEscape(control.Name) + "\" DBRecordNo=\"0\">");
        if (EmbedImages) {
            // The hexadecimal lines of the bitmap file, made once and kept with the picture.
            auto lines = [&] {
                // The bitmap has the control's size in pixels, so a stretched picture is fitted to
                // it and a natural one starts at its top left corner.
                Bitmap drawn(width, height);
                if (image && !image->Picture.Empty()) {
                    if (image->Stretch)
                        DrawStretched(drawn, image->Picture.Pixels());
                    else
                        DrawNatural(drawn, image->Picture.Pixels(), 0, 0);
                }
                ByteStream data = BmpFile(drawn);
                // Compression covers the whole bitmap file with its headers, and the hexadecimal
                // step comes after it. A reader undoes them in the opposite order: digits, then
                // LZW, then the file.
                if (CompressImages) {
                    ByteStream compressed;
                    LzwEncode(data, compressed);
                    data = std::move(compressed);
                }
                const std::string text = HexLines(data);
                return std::vector<uint8_t>(text.begin(), text.end());
            };
            if (image) {
                // The key under which the lines are kept names whatever changes them besides the
                // picture: stretching, size and compression, as in "XML BMP natural 100x50 LZW". A
                // new setting that alters the bytes must join the key, or a stale form would be
                // reused.
                const std::string form =
                    std::string("XML BMP ") + (image->Stretch ? "stretched " : "natural ") +
                    std::to_string(width) + "x" + std::to_string(height) + " " + compression;
                const Picture::Form text = image->Picture.FormOf(form, lines);
                WriteText(
                    std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
            } else {
                // A control without a picture has nowhere to keep the lines, so they are made
                // afresh on each call.
                const std::vector<uint8_t> text = lines();
                WriteText(
                    std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
            }
        }
    }
    // The picture data was written without Line, but its hexadecimal text ends with a line end of
    // its own; a referenced picture has its end tag on the same line.
    Line("</Item>");
}

void TRpXDocumentFilter::BandOut(double x, double y, double expandedHeight,
                                 const TRpCustomBand& band) {
    // Position and size go out as they come in, without the conversion to millimetres used for
    // shapes. The height is the band's own plus the rounded growth: 40 and 12.4 give 52.
    Line("<Item Type=\"Band\" XPos=\"" + Real(x, 2, 4, true) + "\" YPos=\"" + Real(y, 2, 4, true) +
         "\" Width=\"" + std::to_string(band.Width) + "\" Height=\"" +
         std::to_string(band.Height + Round(expandedHeight)) + "\" Layer=\"1\" Xscale =\"" +
         Real(1, 3, 6, false) + "\" Yscale =\"" + Real(1, 3, 6, false) +
         "\" Compression=\"none\" ControlID=\"" + XmlEscape(band.Name) +
         "\" DBRecordNo=\"0\"></Item>");
}

void TRpXDocumentFilter::Finish() {
    // A concatenated document stays open; the run that ends it closes it.
    if (Concatenating) return;
    // A run that opened no page has no page to close.
    if (pageNumber_ > 1) Line("</Page>");
    Line("</RXDocument>");
    // Comes after the root's end tag, so that the document is complete before the base finishes. A
    // concatenating run returns earlier and does not get here.
    TRpXAbstractExportFilter::Finish();
}

TRpXMLSFilter::TRpXMLSFilter(std::string name)
    : TRpExportFilterComponent(std::move(name), "TRpXDocumentFilter",
                               FactoryOf<TRpXDocumentFilter>()) {}

} // namespace tracinor
