// The formulas behind the runs: each instance's CNF found in the --cnf
// folders, read once (any compression), hashed as the benchmark databases
// name instances, and every model of its SAT runs checked in the same pass;
// and the metadata (--meta) that gives families and expected results.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report.hpp"

// A model as a log prints it ("v" lines): two bits per variable up to a
// bound that grows with the literals given (eight bytes of bits per literal at
// most), and a sorted list of the few literals beyond it, so that a model
// costs memory by the literals it holds, never by the largest variable it names.
class Model {
public:
    // Sets |literal| to the literal's sign; 0 ends the model. A second,
    // contradicting literal of one variable is remembered as a problem.
    void add(long long literal);
    // After the last literal: sorts the literals beyond the bits and finds
    // contradictions among them. add() may not be called afterwards.
    void seal();
    // +1 true, -1 false, 0 not given, for variables from 1.
    int value(long long variable) const;
    long long largest() const { return largest_; }  // the largest variable given
    bool seen() const { return seen_; }             // a "v" line was read
    bool ended() const { return ended_; }           // its closing 0 was read
    // Per variable v below bits().size() * 4, bits 2*(v%4) and up of byte v/4: 1 given true, 2 given false, 3 both.
    const std::vector<std::uint8_t>& bits() const { return bits_; }
    // The two bits of a variable beyond bits(), from the sorted list (seal() first).
    unsigned farBits(std::uint64_t variable) const;
    std::string problem;  // the first fault of its lines (junk, contradiction, literals after the 0), empty if none
    void markSeen() { seen_ = true; }

private:
    void grow(long long variable);
    void setBits(std::uint64_t variable, unsigned value);
    void contradiction(long long variable);
    std::vector<std::uint8_t> bits_;  // per variable: bit 0 given true, bit 1 given false
    std::vector<std::uint64_t> far_;  // variable << 2 | its bits, beyond bits_; sorted, one per variable, once sealed
    std::uint64_t given_ = 0;         // literals added
    long long largest_ = 0;
    bool seen_ = false, ended_ = false, sealed_ = false;
};

enum class ModelVerdict { Verified, Wrong, Missing };

struct ModelCheck {
    ModelVerdict verdict = ModelVerdict::Missing;
    std::string reason;  // WRONG: "clause N unsatisfied"; MISSING: why (no "v" lines, variable beyond the formula, ...)
};

struct Formula {
    std::string path;     // the file read
    std::string hash;     // lowercase hex MD5 of the clauses as written ("1 -2 0 3 0"); empty when unreadable
    std::optional<long long> variables, clauses;  // the largest variable index, the clauses counted
    std::string note;     // the header declares other numbers
    std::string problem;  // why the formula could not be read; its runs then stay unchecked
};

// Reads the formula once, streaming whatever its compression (told by its
// content), hashing it and checking every model in the same pass; checks
// gets one verdict per model, in order (all left empty when problem is set).
Formula readFormula(const std::string& path, const std::vector<const Model*>& models, std::vector<ModelCheck>& checks);
// The same with the text handed on in blocks of at most blockSize bytes, so
// that tests and fuzzing cut tokens and lines at block ends.
Formula readFormula(const std::string& path, const std::vector<const Model*>& models, std::vector<ModelCheck>& checks,
                    std::size_t blockSize);

// Instance name -> formula path, over the folders searched recursively: X.cnf,
// or X.cnf.xz/.lzma/.gz/.bz2/.zst. Two candidates for one instance: a
// warning, and the first in sorted path order is used.
std::map<std::string, std::string> findFormulas(const std::vector<std::string>& folders, std::vector<std::string>& warnings);

// One metadata row: its family and expected result, and where it stands (FILE:LINE).
struct MetaRow {
    std::string family;
    std::optional<Status> result;  // Sat or Unsat; none for unknown or no result column
    std::string source;
    std::string filename;  // the formula's file name as distributed; empty without the column
};

struct Metadata {
    std::map<std::string, MetaRow> byInstance, byHash;  // by the key column: instance or hash
};

// Adds a --meta CSV (a header row; key column instance or hash; any of
// family and result). False, with the message in error, when it cannot be
// read or has no key column.
bool readMetadata(const std::string& path, Metadata& metadata, std::vector<std::string>& warnings, std::string& error);
