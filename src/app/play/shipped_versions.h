// The versions of the shipped levels, known by their digests: a copy in the
// player's level directory that is byte for byte a version the game
// shipped is one the player left alone, and may be brought up to date.
//
// Two lists of this kind exist: `shipped-versions` beside the shipped
// levels holds every version of each level the game has shipped (written
// by the level designer), and `.shipped` in the player's directory records
// what the pushwright command put there. Both are lines "DIGEST NAME",
// DIGEST sixteen lower-case hexadecimal digits and NAME a level's file
// name; lines that start with '#' and blank lines are comments.

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace pw {

// 64-bit FNV-1a of `bytes`. It tells a level the player saved from one the
// game shipped; it is no defence against a file made to match one, which
// nobody needs: whoever can write the player's directory can change the
// levels there anyway.
uint64_t LevelDigest(std::string_view bytes);

// Each level's name and the digests of its versions.
using LevelVersions = std::map<std::string, std::set<uint64_t>>;

// The most either list may hold: far more than any release needs.
inline constexpr size_t kMaxVersionsBytes = 64 * 1024;

// The versions `text` lists, or nothing when any line is not of the form
// above (a damaged list is used for nothing).
std::optional<LevelVersions> ParseLevelVersions(std::string_view text);

// The line that lists `digest` as a version of `name`, with its newline.
std::string VersionLine(uint64_t digest, const std::string& name);

// `versions` as ParseLevelVersions reads it, sorted by name.
std::string FormatLevelVersions(const LevelVersions& versions);

}  // namespace pw
