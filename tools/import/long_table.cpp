// Long ("tidy") tables: one value a row, with the identifier, the position and the
// value in columns of their own, and optionally the track and the weight. Rows may come
// in any order; each track's values are put in the order of their positions, from its
// lowest position on.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <strings.h>
#include <unordered_map>

#include "cell_text.h"
#include "core/fatal.h"
#include "profile_set.h"
#include "table_reader.h"
#include "track_table.h"

namespace {

enum class Role { identifier, position, value, track, weight, skipped };

struct RoleName {
    const char* name;
    Role role;
};
// Spellings are compared without regard to case. Two of them may share a role, so a header with
// both 'id' and 'identifier' is refused as having a second identifier column.
constexpr RoleName ROLE_NAMES[] = {{"identifier", Role::identifier}, {"id", Role::identifier},
                                   {"position", Role::position},     {"pos", Role::position},
                                   {"value", Role::value},           {"track", Role::track},
                                   {"weight", Role::weight}};
// The columns of a table without a header, in order: three to five of them.
constexpr Role UNNAMED_ROLES[] = {Role::identifier, Role::position, Role::value, Role::track, Role::weight};

// One row's reading, filed under its sequence and track until all rows are in. The line is kept
// because sorting loses the file order that messages refer to.
struct Entry {
    int64_t position;
    float value;   // NaN: a missing value
    float weight;  // 1 without a weight column
    size_t line;
};

// The roles of the columns, by the header's names. An empty first cell (the header
// pandas writes over its index) is the identifier unless another column is named so.
std::vector<Role> roles_from_header(const std::vector<std::string>& header, const std::string& source, size_t line,
                                    bool skip_text) {
    std::vector<Role> roles;
    for (size_t c = 0; c < header.size(); ++c) {
        Role role = Role::skipped;
        bool known = false;
        for (const RoleName& r : ROLE_NAMES) {
            if (strcasecmp(header[c].c_str(), r.name) == 0) {
                role = r.role;
                known = true;
            }
        }
        // An unknown name is fatal unless --skip-text is given. An empty first cell is let through
        // as skipped for now, and may become the identifier once all names are known.
        if (!known && !(c == 0 && header[c].empty()) && !skip_text) {
            fatal("Error: %s, line %zu, column %zu: the columns of a long table are identifier, position, value, "
                  "track and weight; '%s' is none of them (--skip-text leaves other columns out)\n",
                  source.c_str(), line, c + 1, shown_cell(header[c]).c_str());
        }
        if (known && std::find(roles.begin(), roles.end(), role) != roles.end()) {
            fatal("Error: %s, line %zu, column %zu: a second '%s' column\n", source.c_str(), line, c + 1,
                  shown_cell(header[c]).c_str());
        }
        roles.push_back(role);
    }
    const bool named_identifier = std::find(roles.begin(), roles.end(), Role::identifier) != roles.end();
    // The header ',pos,value' gives the roles identifier, position and value; in ',id,pos,value'
    // the unnamed first column stays skipped.
    if (!named_identifier && !roles.empty() && header[0].empty()) roles[0] = Role::identifier;
    for (const Role needed : {Role::identifier, Role::position, Role::value}) {
        if (std::find(roles.begin(), roles.end(), needed) == roles.end()) {
            fatal("Error: %s, line %zu: a long table needs identifier, position and value columns\n", source.c_str(),
                  line);
        }
    }
    return roles;
}

// Reads the whole cell as a decimal position. from_chars takes no leading blank or plus sign and
// reports overflow, and the end test refuses trailing text, so '+3', '3.0' and '' all end the
// import while '007' is read as 7.
int64_t position_number(const std::string& cell, const std::string& source, size_t line, size_t column) {
    int64_t position = -1;
    const char* end = cell.data() + cell.size();
    const std::from_chars_result r = std::from_chars(cell.data(), end, position);
    if (cell.empty() || r.ec != std::errc() || r.ptr != end || position < 0) {
        fatal("Error: %s, line %zu, column %zu: position '%s' is not a whole number from 0 on\n", source.c_str(), line,
              column, shown_cell(cell).c_str());
    }
    return position;
}

// One track's entries, in position order, as values and weights.
// `owner` names the track in messages: "identifier 'x'", with ", track 't'" when the
// table has a track column.
void assemble_track(std::vector<Entry>& entries, const std::string& source, const std::string& owner,
                    const ImportOptions& options, std::vector<float>& values, std::vector<float>& weights) {
    // The sort is stable so that equal positions keep their file order: the repeat reported below
    // is the later line, and the line quoted as first is the earlier one.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.position < b.position; });
    int64_t missing_at = -1;  // the first position of the gap or missing value that ended the track
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (i > 0 && entries[i - 1].position == e.position) {
            fatal("Error: %s, line %zu: position %lld of %s given again (first on line %zu)\n", source.c_str(),
                  e.line, static_cast<long long>(e.position), owner.c_str(), entries[i - 1].line);
        }
        // Equal positions have been refused above, so the earlier position is below this one and
        // adding 1 to it cannot overflow. The first entry has no gap before it, whatever its
        // position.
        const bool gap = i > 0 && e.position > entries[i - 1].position + 1;
        if (options.missing == MissingCells::end && missing_at < 0) {
            // With positions 4, 5 and 8 the gap sets missing_at to 6, and the value at 8 is then
            // refused. If the entry at 8 is NaN it is passed over, so trailing missing values are
            // accepted. With --missing skip, missing_at stays -1 and the values close up.
            if (gap) missing_at = entries[i - 1].position + 1;
            if (!gap && std::isnan(e.value)) missing_at = e.position;
        }
        if (std::isnan(e.value)) continue;
        if (missing_at >= 0) {
            fatal("Error: %s, line %zu: a value at position %lld of %s after the missing one at position %lld "
                  "(--missing skip closes gaps)\n",
                  source.c_str(), e.line, static_cast<long long>(e.position), owner.c_str(),
                  static_cast<long long>(missing_at));
        }
        if (values.size() == MOST_VALUES) {
            fatal("Error: %s, line %zu: more than %zu values in one track\n", source.c_str(), e.line, MOST_VALUES);
        }
        values.push_back(e.value);
        weights.push_back(e.weight);
    }
}

}  // namespace

// Files each row under its identifier and track, then builds the tracks once the input has ended,
// because rows may come in any order and a track cannot be checked for gaps or repeats sooner.
// Sequences and tracks are numbered by first appearance.
void read_long_rows(TableReader& reader, const std::string& path, const ImportOptions& options, TrackTable& table) {
    const std::string& source = table.source;
    std::vector<std::string> cells;
    std::vector<Role> roles;
    // These give the index of an identifier in entries, table.identifiers and table.lines, which
    // grow together, and of a track name in track_names.
    std::unordered_map<std::string, size_t> sequence_of, track_of;
    std::vector<std::string> track_names;
    std::vector<std::vector<std::vector<Entry>>> entries;  // sequence, track
    bool first = true;
    while (reader.next_row(cells)) {
        const size_t line = reader.line();
        if (first) {
            first = false;
            // In a table without a header the second cell is a position, so detection looks only
            // there: 'a,0,1.5' is data and 'id,pos,value' is a header.
            const bool header = options.header == HeaderRow::detect ? cells.size() < 2 || !spells_decimal(cells[1])
                                                                    : options.header == HeaderRow::present;
            if (header) {
                roles = roles_from_header(cells, source, line, options.skip_text);
                continue;
            }
            if (cells.size() < 3 || cells.size() > 5) {
                fatal("Error: %s, line %zu: %zu cells; a long table without a header has an identifier, a position "
                      "and a value, and then a track and a weight, in this order\n",
                      source.c_str(), line, cells.size());
            }
            roles.assign(UNNAMED_ROLES, UNNAMED_ROLES + cells.size());
        }
        if (cells.size() > roles.size()) {
            fatal("Error: %s, line %zu: %zu cells, more than the %zu columns of the table\n", source.c_str(), line,
                  cells.size(), roles.size());
        }
        // A short row is filled up with empty cells. An empty value then counts as missing, an
        // empty track cell names the track '', and an empty position or weight is refused.
        cells.resize(roles.size());
        Entry entry{0, 1.0f, 1.0f, line};
        const std::string* identifier = nullptr;
        std::string track_name;
        for (size_t c = 0; c < roles.size(); ++c) {
            const std::string& cell = cells[c];
            switch (roles[c]) {
                case Role::identifier:
                    check_utf8(cell, "identifier", cell_place(source, line, c + 1));
                    identifier = &cell;
                    break;
                case Role::position: entry.position = position_number(cell, source, line, c + 1); break;
                case Role::value:
                    entry.value = is_missing_cell(cell) ? NAN : cell_number(cell, source, line, c + 1);
                    break;
                case Role::track:
                    check_utf8(cell, "track name", cell_place(source, line, c + 1));
                    track_name = cell;
                    break;
                case Role::weight:
                    entry.weight = cell_number(cell, source, line, c + 1);
                    if (!is_counted_weight(entry.weight)) {
                        check_weight(entry.weight, cell_place(source, line, c + 1), &cell);
                    }
                    break;
                case Role::skipped: break;
            }
        }
        // Either way of setting the roles guarantees an identifier column, so the pointer is set
        // here. The number offered is the index a new sequence will get; a known identifier keeps
        // its own.
        auto [sequence, new_sequence] = sequence_of.try_emplace(*identifier, entries.size());
        if (new_sequence) {
            if (entries.size() == MOST_SEQUENCES) {
                fatal("Error: %s, line %zu: more than %zu identifiers (sequences)\n", source.c_str(), line,
                      MOST_SEQUENCES);
            }
            entries.emplace_back();
            table.identifiers.push_back(*identifier);
            table.lines.push_back(line);
        }
        auto [track, new_track] = track_of.try_emplace(track_name, track_names.size());
        if (new_track) track_names.push_back(track_name);
        std::vector<std::vector<Entry>>& tracks = entries[sequence->second];
        if (tracks.size() <= track->second) tracks.resize(track->second + 1);
        tracks[track->second].push_back(entry);
    }
    // Counted as a full grid, since each sequence is given every track below: 5000 identifiers and
    // 4000 track names make 20,000,000 tracks, above the limit of 16,777,216, even if many would
    // be empty.
    if (entries.size() * std::max<size_t>(track_names.size(), 1) > MOST_TRACKS_IN_ALL) {
        fatal("Error: %s: %zu identifiers of %zu tracks, more than %zu tracks in all\n", source.c_str(), entries.size(),
              track_names.size(), MOST_TRACKS_IN_ALL);
    }
    const bool has_track_column = std::find(roles.begin(), roles.end(), Role::track) != roles.end();
    const bool has_weights = std::find(roles.begin(), roles.end(), Role::weight) != roles.end();
    const size_t track_count = std::max<size_t>(track_names.size(), 1);
    for (size_t s = 0; s < entries.size(); ++s) {
        // A track that this sequence has no rows for becomes an empty track, so that all sequences
        // have the same number.
        entries[s].resize(track_count);
        std::vector<std::vector<float>> values(track_count), weights(track_count);
        for (size_t t = 0; t < track_count; ++t) {
            std::string owner = "identifier '" + shown_cell(table.identifiers[s]) + "'";
            if (has_track_column) owner += ", track '" + shown_cell(track_names[t]) + "'";
            assemble_track(entries[s][t], source, owner, options, values[t], weights[t]);
        }
        table.rows.push_back(std::move(values));
        // Without a weight column the lists of ones are dropped and nothing is added to
        // table.weights.
        if (has_weights) table.weights.push_back(std::move(weights));
    }
    if (has_track_column) {
        table.names = track_names;
    } else {
        table.names = {stem_of(path)};
    }
}
