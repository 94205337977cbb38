// SPDX-License-Identifier: GPL-3.0-or-later
// The object writer: numbers handed out first, offsets recorded by number when an object
// begins, and the cross-reference table and trailer written from that record.
#include "export/pdf/PdfObjectWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/Errors.h"
#include "tests/pdf/PdfFixture.h"

namespace tracinor {
namespace {

using namespace testing_pdf;

// Objects written in the reverse of their numbers: the table lists them by number, and qpdf
// finds every object where the table says.
TEST(PdfObjectWriter, CrossReferenceListsObjectsByNumber) {
    // Opened without a file name, the sink collects the bytes in memory, where they can be
    // compared.
    OutputSink sink;
    sink.Open("");
    PdfObjectWriter pdf(sink);
    // Taking a number writes nothing. It lets an object refer to another whose position in the
    // file is not known yet.
    const long catalog = pdf.NewObject();
    const long pages = pdf.NewObject();
    const long info = pdf.NewObject();
    EXPECT_EQ((std::vector<long>{catalog, pages, info}), (std::vector<long>{1, 2, 3}));

    pdf.Line("%PDF-1.3");
    pdf.Object(info, {"<< /Producer (Tracinor) >>"});
    pdf.Object(pages, {"<< /Type /Pages /Kids [] /Count 0 >>"});
    pdf.Begin(catalog);
    pdf.Line("<< /Type /Catalog /Pages " + PdfRef(pages) + " >>");
    pdf.End();
    // Taken before Finish, so it is the position where the table will start and the number
    // expected after startxref.
    const uint64_t xref = sink.Size();
    pdf.Finish(catalog, info);
    sink.Commit();
    const std::string& bytes = sink.Memory();

    // "%PDF-1.3" takes 10 bytes; object 3 takes 45, object 2 takes 55.
    EXPECT_EQ(pdf.Offset(info), 10u);
    EXPECT_EQ(pdf.Offset(pages), 55u);
    EXPECT_EQ(pdf.Offset(catalog), 110u);
    EXPECT_EQ(bytes.substr(0, 55),
              "%PDF-1.3\r\n3 0 obj\r\n<< /Producer (Tracinor) >>\r\nendobj\r\n");
    // Every entry is exactly 20 bytes, which lets a reader jump to one by its number. Entry 0
    // heads the list of free objects, so three objects give four entries and /Size 4.
    EXPECT_EQ(bytes.substr(xref),
              "xref\r\n0 4\r\n0000000000 65535 f\r\n0000000110 00000 n\r\n"
              "0000000055 00000 n\r\n0000000010 00000 n\r\ntrailer\r\n<<\r\n/Size 4\r\n"
              "/Root 1 0 R\r\n/Info 3 0 R\r\n>>\r\nstartxref\r\n" +
                  std::to_string(xref) + "\r\n%%EOF\r\n");

    ASSERT_TRUE(HasReader("qpdf", "qpdf"));
    TempFolder folder;
    const auto file = folder / "reversed.pdf";
    std::ofstream(file, std::ios::binary) << bytes;
    const CommandResult check = RunCommand("qpdf --check '" + file.string() + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos)
        << check.output;
    // qpdf can repair a wrong offset and report it only as a warning, so the absence of errors
    // alone would not be enough.
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
}

// Objects out of turn raise an error instead of giving a table that points nowhere.
TEST(PdfObjectWriter, RefusesObjectsOutOfTurn) {
    struct Case {
        const char* name;
        std::function<void(PdfObjectWriter&)> write; // with objects 1 and 2 numbered
        const char* message;
    };
    const Case cases[] = {
        {"object without a number", [](PdfObjectWriter& pdf) { pdf.Begin(3); },
         "PDF object 3 was not numbered"},
        {"object 0", [](PdfObjectWriter& pdf) { pdf.Begin(0); }, "PDF object 0 was not numbered"},
        {"object written twice",
         [](PdfObjectWriter& pdf) {
             // An object with no lines still counts as written.
             pdf.Object(1, {});
             pdf.Begin(1);
         },
         "PDF object 1 is written twice"},
        {"object inside another",
         [](PdfObjectWriter& pdf) {
             pdf.Begin(1);
             // Object 2 has its number, so only the object still open can be the reason for the
             // refusal.
             pdf.Begin(2);
         },
         "PDF object 2 begins inside another object"},
        {"end without a beginning", [](PdfObjectWriter& pdf) { pdf.End(); },
         "PDF object ended that was not begun"},
        {"object left open",
         [](PdfObjectWriter& pdf) {
             pdf.Object(1, {});
             pdf.Begin(2);
             pdf.Finish(1, 2);
         },
         "PDF object not ended before the cross-reference table"},
        {"object not written",
         [](PdfObjectWriter& pdf) {
             pdf.Object(1, {});
             // Object 1 is complete, so the error must name object 2, the missing one.
             pdf.Finish(1, 2);
         },
         "PDF object 2 is not written"},
        {"offset of an object not written", [](PdfObjectWriter& pdf) { pdf.Offset(1); },
         "PDF object 1 is not written"},
    };
    for (const Case& c : cases) {
        // Each case gets its own sink and writer, since a refused call may leave the writer half
        // way through an object.
        OutputSink sink;
        sink.Open("");
        PdfObjectWriter pdf(sink);
        // These calls hand out 1 and 2, which makes 3 the first number the writer does not know.
        pdf.NewObject();
        pdf.NewObject();
        try {
            c.write(pdf);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
        // The error must come before any of the table is written, even in the cases that fail
        // inside Finish.
        EXPECT_EQ(sink.Memory().find("xref"), std::string::npos) << c.name;
    }
}

} // namespace
} // namespace tracinor
