// The conformance files and the verdict each must get (expectations.tsv).
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

struct ConformanceCase {
    std::string file;
    bool accept = false;
    long offset = -1;  // the rejected byte; -1 for an accepted or incomplete document
};

// PROJECT_ROOT must be a string literal, as it is joined to the path at compile time.
inline std::string conformance_folder() { return PROJECT_ROOT "/tests/json/suite"; }

inline std::vector<ConformanceCase> read_conformance_cases() {
    std::ifstream table(conformance_folder() + "/expectations.tsv");
    // Throws because an empty list would leave the tests with nothing to check.
    if (!table) throw std::runtime_error("cannot read expectations.tsv");
    std::vector<ConformanceCase> cases;
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string file, verdict, offset;
        std::getline(fields, file, '\t');
        std::getline(fields, verdict, '\t');
        std::getline(fields, offset, '\t');
        if (file.empty()) continue;
        ConformanceCase entry{file, verdict == "accept", -1};
        // An offset of "end" marks an incomplete document and keeps -1. Other rejected rows need a
        // number, since std::stol throws without one.
        if (!entry.accept && offset != "end") entry.offset = std::stol(offset);
        cases.push_back(entry);
    }
    return cases;
}
