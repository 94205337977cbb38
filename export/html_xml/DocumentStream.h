#pragma once
// What the HTML and XML document filters share: the output stream of a document (a file written
// atomically, or memory when the document has no file name), the colour text and the trimming of
// blanks.
#include <memory>
#include <string>
#include <string_view>

#include "platform/OutputFile.h"
#include "report_run/Types.h"

namespace tracinor {

class TRpDocumentStream {
public:
    // A non-empty name creates the file's temporary twin beside it (raises FileError when it
    // cannot be created); an empty name keeps the document in memory.
    void Open(const std::string& name);
    void Write(std::string_view bytes);
    // Completes the document: the file replaces its target. Memory keeps its bytes.
    void Commit();
    // Gives up an open file; its target is left as it was.
    void Abandon();

    bool IsOpen() const { return open_; }
    bool InMemory() const { return !file_; }
    // The bytes of an in-memory document.
    const std::string& Memory() const { return memory_; }

private:
    std::unique_ptr<OutputFile> file_;
    std::string memory_;
    bool open_ = false;
};

// "#RRGGBB" in upper-case hexadecimal, system colours resolved to their RGB value.
std::string ColorText(TColor color);

// The text without its leading and trailing blanks and control characters.
std::string TrimBlanks(std::string_view text);

// Every occurrence of `from` in `text` replaced by `to`.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

} // namespace tracinor
