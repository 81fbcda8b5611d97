// The platform's error codes as one table: each row gives a code's category text, the exception
// the error policy raises for it with that exception's message, and the word by which a
// line-protocol status reply names it, and the REST status that carries it.
#pragma once

#include <string>

namespace vexa::robot_platforms::detail {

struct VelmarisErrorRow {
    int code;
    // What the category's message() says; nullptr gives "Unknown" (only the codes the first
    // controllers reported have texts).
    const char* categoryText;
    // Throws the code's exception with the message below.
    void (*raise)(const char* message);
    const char* exceptionMessage;
    // The "codestr" of a status reply that carries this code; nullptr when no reply does.
    const char* statusWord;
    // The final REST status that carries this code; 0 when none does.
    int httpStatus;
};

// The row of a platform code; nullptr for a value without one.
const VelmarisErrorRow* find_error_row(int code);

// The code a status reply's "codestr" names, compared by bytes and case: 0 for "done", the code
// of its row, or -1 for a word the client does not know.
int status_word_code(const std::string& word);

// The code of a final REST status: 0 for 200 to 299, the code of the row with that HTTP status,
// and internal server error for every other status (1xx and 3xx included: a status that is not
// success must never read as one).
int http_status_error_code(int status);

}  // namespace vexa::robot_platforms::detail
