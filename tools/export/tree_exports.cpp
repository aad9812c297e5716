// The tree as a linkage matrix, as Newick text and as flat clusters.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/fatal.h"
#include "exports.h"
#include "flat_clusters.h"
#include "merge_heights.h"
#include "npy_header.h"
#include "utf8_text.h"

void require_one_tree(const ResultModel& tree, const char* format) {
    if (tree.roots.size() > 1) {
        fatal("Error: the sequences of the result form %zu trees; %s needs one\n", tree.roots.size(), format);
    }
}

size_t merges_kept(const ResultModel& tree, const ExportOptions& options) {
    if (options.has_k) return merges_kept_for_count(tree, options.k, "--k");
    if (options.has_score) return merges_kept_for_score(tree, options.score);
    return tree.clusters.size();
}

// Leaves are numbered 0 ... n-1 in input order and the cluster of the i-th merge
// (counted from 0) n + i.
void export_linkage(const ResultModel& tree, const ExportOptions& options, OutputFile& out) {
    require_one_tree(tree, "a linkage matrix");
    const int64_t n = static_cast<int64_t>(tree.leaves.size());
    std::vector<int64_t> number(tree.sequences.size());
    for (int64_t i = 0; i < n; ++i) number[tree.leaves[i]] = i;
    for (size_t i = 0; i < tree.clusters.size(); ++i) number[tree.clusters[i]] = n + static_cast<int64_t>(i);
    const std::vector<double> plain = merge_heights(tree);
    const std::vector<double> heights = options.monotonic ? monotonic_heights(tree, plain) : plain;
    const std::vector<int64_t> sizes = leaf_counts(tree);

    if (options.table == TableFormat::npy) {
        out.put(npy_header("<f8", {tree.clusters.size(), 4}));
        for (const int64_t p : tree.clusters) {
            const ResultSequence& s = tree.sequences[p];
            const double row[4] = {static_cast<double>(number[s.ss1]), static_cast<double>(number[s.ss2]),
                                   heights[p], static_cast<double>(sizes[p])};
            out.put_bytes(row, sizeof row);
        }
        return;
    }
    TableOutput table(out, TableFormat::csv);
    for (const int64_t p : tree.clusters) {
        const ResultSequence& s = tree.sequences[p];
        table.integer(number[s.ss1]);
        table.integer(number[s.ss2]);
        table.number(heights[p]);
        table.integer(sizes[p]);
        table.end_row();
    }
}

namespace {

// Newick readers end an unquoted label at white space and at ( ) [ ] ' : ; , and read
// an underscore in one as a space; some take a double quote as a quote of their own.
// An empty label is quoted too, to stay a label.
bool needs_quotes(const std::string& label) {
    if (label.empty()) return true;
    for (const char c : label) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7F || std::strchr("()[]':;,_\"", c) != nullptr) return true;
    }
    return false;
}

// A label as valid UTF-8, between single quotes with a quote inside written twice where
// it needs them (or `quote_all` asks for them).
void put_newick_label(OutputFile& out, const std::string& identifier, bool quote_all) {
    const std::string label = valid_utf8(identifier);
    if (!quote_all && !needs_quotes(label)) {
        out.put(label);
        return;
    }
    out.put('\'');
    for (const char c : label) {
        if (c == '\'') out.put('\'');
        out.put(c);
    }
    out.put('\'');
}

}  // namespace

// Written without recursion: a chain of merges can be 65534 clusters deep.
void export_newick(const ResultModel& tree, const ExportOptions& options, OutputFile& out) {
    require_one_tree(tree, "a Newick tree");
    const std::vector<double> plain = merge_heights(tree);
    const std::vector<double> heights = options.signed_lengths ? plain : lifted_heights(tree, plain);
    const int64_t root = tree.roots.front();
    // (position, children done): a cluster is visited before and after its children.
    std::vector<std::pair<int64_t, bool>> stack{{root, false}};
    char buffer[32];
    while (!stack.empty()) {
        const auto [p, done] = stack.back();
        stack.pop_back();
        if (p == -1) {
            out.put(',');
            continue;
        }
        const ResultSequence& s = tree.sequences[p];
        if (!is_leaf(s) && !done) {
            out.put('(');
            stack.emplace_back(p, true);
            stack.emplace_back(s.ss2, false);
            stack.emplace_back(-1, false);  // the comma between the children
            stack.emplace_back(s.ss1, false);
            continue;
        }
        if (!is_leaf(s)) out.put(')');
        put_newick_label(out, s.identifier, options.quote_all);
        const int64_t up = tree.parent[p];
        if (up != -1) {
            out.put(':');
            out.put(shortest_double(heights[up] - heights[p], buffer));
        }
    }
    out.put(";\n");
}

void export_clusters(const ResultModel& tree, const ExportOptions& options, OutputFile& out) {
    const FlatClusters flat = flat_clusters(tree, merges_kept(tree, options));
    TableOutput table(out, options.table);
    table.text("identifier");
    table.text("cluster");
    table.text("top");
    table.end_row();
    for (size_t i = 0; i < tree.leaves.size(); ++i) {
        table.text(tree.sequences[tree.leaves[i]].identifier);
        table.integer(flat.label[i]);
        table.text(tree.sequences[flat.top[flat.label[i] - 1]].identifier);
        table.end_row();
    }
}
