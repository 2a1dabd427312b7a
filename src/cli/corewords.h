#pragma once

// The tool's English for what the cipher and diary modules report. Free of Qt, as the front runs these commands.

#include "crypto/message.h"
#include "password/password.h"
#include "password/statefile.h"

#include <string>

/** Why Encrypt or Decrypt refused, as a sentence ("Input plaintext is empty."). */
std::string CipherRefusalText(CipherRefusal refusal);

/** What a state source's refusal says after the source's name ("is not UTF-8 text"), without a full stop. */
std::string StateTextReason(const StateTextResult& refused);

/** A number of the state that does not read ("'x' is not a valid date"). */
std::string ConvertErrorText(const EConvertError& error);
