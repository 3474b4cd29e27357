#pragma once

#include <functional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A DOS-style name resolved onto the host's file system.
//
// Drive C: is the host's root and the current drive; its current directory is
// the process's working directory, taken as the host has it. The components the
// name gives are checked by the DOS rules, upper-cased and then looked up
// without regard to ASCII case, so that upper-cased names reach the host's
// files whatever their case.
struct DosName {
    // Drive, colon and the directories, separated by backslashes, with each
    // directory as the host spells it: two names for the same place compare
    // equal.
    std::string resolvedDirectory;
    // The same directory as handed to the host, ending in a slash; relative to
    // the working directory when the name is.
    std::string hostDirectory;
    // The last component: the host's entry that matches it, or the upper-cased
    // component when none does. Empty when the name ends at a directory.
    std::string entry;
    bool hasWildcard = false;

    std::string resolved() const { return resolvedDirectory + '\\' + entry; }
    std::string hostPath() const { return hostDirectory + entry; }
};

// How the letters of a name are taken. The path prompt gives capitals, which
// are looked up ignoring case as the DOS rules say; a name given on the
// command line is taken as it is spelt, so that of two files differing only
// in case the one named is used. Either way a name that exists in no case is
// created in capitals.
enum class NameSpelling : std::uint8_t {
    capitals, // upper-cased; of several matches ignoring case the first in byte order
    asGiven,  // its own spelling first; several matches ignoring case only are refused
};

// Resolve a name. Fails with badFileName for a forbidden character, a misplaced
// dot, ".." above the root or a name over 129 bytes, with deviceUnavailable for
// a drive other than C: or a working directory that cannot be obtained, and,
// for a name as given, with fileNotFound when it matches several entries only
// ignoring case.
DosName resolveDosName(std::string_view name, NameSpelling spelling = NameSpelling::capitals);

// Whether a host entry matches a pattern of "*" and "?" the way DOS matches
// them: separately before and after the last dot, "*" taking the rest of its
// part and "?" one character or none at the part's end, ignoring ASCII case.
bool matchesDosPattern(std::string_view entry, std::string_view pattern);

// Call visit with the name of every entry of the host directory ("." and
// ".." among them), if it can be read.
void forEachEntry(const std::string& directory, const std::function<void(std::string_view)>& visit);

// The entries of ordinary files the name stands for, in byte order: the
// name's own file, or every match of its wildcard pattern except hidden
// (dot) files. A directory that cannot be read holds no match.
std::vector<std::string> matchingFiles(const DosName& name);

// Whether the name stands for an ordinary file to read.
bool filePresent(std::string_view name);
