// The output of the side tools: standard output or a named file, written through one
// buffer, with every failure (a full disk, a closed pipe) one "Error" line. A named file
// takes the place of an existing one only when finish() succeeds: until then the bytes
// go to a temporary beside it, which a fatal error removes (core/file_replacement.h).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class OutputFile {
public:
    // Empty or "-": standard output. Ends the process with a message if the file
    // cannot be created.
    explicit OutputFile(const std::string& path);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void put(std::string_view text) { std::fwrite(text.data(), 1, text.size(), file_); }
    void put(char c) { std::fputc(c, file_); }
    void put_bytes(const void* bytes, size_t count) { std::fwrite(bytes, 1, count, file_); }
    const std::string& name() const { return name_; }

    // Flushes, closes and puts a named file in place; a failed write anywhere ends the
    // process with a message, an existing file left as it was.
    void finish();

private:
    std::FILE* file_;
    std::string name_;
    bool is_stdout_;
};

// When standard input is a terminal, one line on standard error saying that `tool`
// reads `what` from it: someone who typed the command alone would otherwise face a
// silent wait.
void note_terminal_input(const char* tool, const char* what);

// The shortest text that reads back to the same single-precision value; "nan",
// "inf" and "-inf" for the values that are not finite.
std::string_view shortest_float(float value, char (&buffer)[32]);
// The same for a double.
std::string_view shortest_double(double value, char (&buffer)[32]);
