// The message of the error a call raises, for tests of failing inputs.
#pragma once

#include "OmbrolexError.h"

#include <QString>

// The message of the OmbrolexError the call raises; "(no error)" when it
// raises none, so that a comparison with the expected message fails.
template<typename Call>
QString ErrorMessageOf(Call call)
{
    try {
        call();
    } catch (const OmbrolexError &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}
