#pragma once

#include <cstdint>
#include <string>

// The token reader of the console layer and of the toolkit's scripts:
// blanks, control characters and every byte from 0x80 up separate tokens
// (non-ASCII text survives only inside double quotes), "//" starts a comment
// to the end of the line, and double quotes group a token. Main thread only.

// The next token of the text at *cursor, which moves behind it; *cursor
// becomes null once the text holds no more tokens. The token lives in one
// buffer that the next call overwrites and keeps its first 1,023 characters.
// A null cursor, or one pointing at null, gives the empty token.
const char* ParseToken(const char** cursor);
// Whether the byte separates tokens: not zero, and at most 32 read as a
// signed byte.
bool IsTokenSeparator(char c);

// A text read token after token through ParseToken. The text must outlive it.
class TokenCursor {
public:
    explicit TokenCursor(const std::string& text)
        : _at(text.c_str())
    {
    }

    // The next token (possibly an empty quoted one); false at the end of the text.
    bool Next(std::string& token)
    {
        const char* text = ParseToken(&_at);
        if (!_at)
            return false;
        token = text;
        return true;
    }

    // The next token, or the empty text at the end.
    std::string Next()
    {
        std::string token;
        Next(token);
        return token;
    }

    // ScriptNumber of the next token.
    float NextNumber();
    // The next token's number truncated, held inside the int32 range.
    int32_t NextInteger();

    bool AtEnd() const { return _at == nullptr; }

private:
    const char* _at;
};

// Script keywords and values compare without regard to case.
bool IsWord(const std::string& token, const char* word);
// A token's leading number, read whatever the locale; 0 for none and for
// "nan", so no script value is ever NaN.
float ScriptNumber(const std::string& token);
