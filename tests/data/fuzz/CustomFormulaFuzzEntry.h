// One run of the custom formula file fuzzer, shared by the libFuzzer target
// and the test that replays the committed corpus with an ordinary build.
//
// The bytes become the custom file in a temporary folder; it is loaded, every
// reader and the merge run over it, and a save and a reload check that the
// lines in memory and in the file still agree. Errors the program reports
// (OmbrolexError) are expected outcomes; anything else is a finding.
#pragma once

#include <QByteArray>
#include <QString>

// Returns an empty text, or what went wrong.
QString fuzzCustomFormulaFile(const QByteArray &bytes);
