#pragma once

#include <libpq-fe.h>
#include <vector>

// Rows of a result come as the server's text, or in its binary form, which
// sends bytea as the bytes themselves instead of spelling each one out in
// hex: half the bytes on the wire and no encoding on either side.

// A statement whose text begins with this comment returns its rows in
// binary form (the connection asks for it).
inline constexpr char kBinaryRowsMarker[] = "/* binary rows */ ";

// True for the server types a dataset reads from the binary form of a
// result exactly as from the text form.
bool ReadsBinary(Oid type);
// True when a result of these column types pays to be read in binary: it
// holds bytea, and every column is of a type read so.
bool BinaryPays(const std::vector<Oid> &types);
