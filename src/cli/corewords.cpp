/*
 * Turns the result codes of the cipher and diary modules into English for the user. Each function
 * maps a value to text and keeps no state; reporting and exit codes are left to the callers. The
 * two switches have no default label, so a compiler that warns about unhandled enumerators can
 * point at a new one.
 */
#include "cli/corewords.h"

#include <cstring>

std::string CipherRefusalText(CipherRefusal refusal)
{
    switch (refusal) {
    case CipherRefusal::EmptyPlainText:
        return "Input plaintext is empty.";
    case CipherRefusal::EmptyCipherText:
        return "encrypted message is empty.";
    case CipherRefusal::WrongCipherTextSize:
        return "Wrong size of encrypted message.";
    case CipherRefusal::NotValidAfterDecrypting:
        return "Decrypted message does not seem to be valid.";
    // No refusal leaves the switch and gives an empty text.
    case CipherRefusal::None:
        break;
    }
    return "";
}

std::string StateTextReason(const StateTextResult& refused)
{
    switch (refused.problem) {
    case StateTextProblem::LargerThanLimit:
        return "is larger than 1 MiB";
    case StateTextProblem::NotUtf8:
        return "is not UTF-8 text";
    case StateTextProblem::NoStateLine:
        return "holds no state text: its [PasswordState] line is missing";
    case StateTextProblem::Missing:
        return "does not exist";
    case StateTextProblem::PermissionDenied:
        return "cannot be read: permission denied";
    case StateTextProblem::CannotRead:
        // systemError has to hold an errno value. The text is copied at once, since a later
        // strerror call may overwrite it.
        return "cannot be read: " + std::string(std::strerror(refused.systemError));
    case StateTextProblem::Folder:
        return "is a folder, not a file";
    case StateTextProblem::NotRegular:
        return "is not a regular file";
    case StateTextProblem::None:
        break;
    }
    return "";
}

std::string ConvertErrorText(const EConvertError& error)
{
    // Any problem other than NotADate is worded as a bad number.
    return "'" + error.text() +
           (error.problem() == ConvertProblem::NotADate ? "' is not a valid date"
                                                        : "' is not a valid floating point value");
}
