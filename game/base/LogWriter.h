#pragma once

// Appends one record "HH:MM:SS message" (local time of day) to the file, a
// relative name being relative to the working folder, when the command line
// holds "-log" (looked for once, at the first record); otherwise nothing is
// formatted or opened. No line end is added. The file is opened and closed
// for every record; one that cannot be opened is skipped. Any thread may
// write; records never interleave.
void WriteLog(const char* fileName, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Whether WriteLog writes (deciding it now when no record has yet).
bool IsFileLogOn();
