#pragma once

namespace engine {

// Standard alphabet with '=' padding and no line breaks. Allocates the text
// with malloc (the caller frees it), writes the encoding and a terminating 0,
// and returns the number of characters (4 per started group of 3 bytes).
// When the allocation fails *out is null and the count is returned anyway.
int base64Encode(const unsigned char* in, unsigned int inLength, char** out);

// Allocates the bytes with malloc (the caller frees it, even when 0 bytes were
// decoded) and returns their count. Bytes outside the alphabet are skipped and
// a trailing group without padding is dropped. A group cut after one
// character, or a failed allocation, gives 0 and a null *out.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

// Works into a buffer of at least 4 * ceil(inLength / 3) + 1 characters.
void base64EncodeInto(const unsigned char* in, unsigned int inLength, char* out);

// Works into a buffer of at least inLength * 3 / 4 + 1 bytes. Returns 0 on
// success, 1 on a malformed group; *outLength is the count written.
int base64DecodeInto(const unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength);

} // namespace engine
