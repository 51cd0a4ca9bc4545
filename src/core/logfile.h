// The log text file: one entry per line, TAB-separated fields (date[Ttime], subject,
// number, tags...), CR LF line ends, UTF-8 bytes kept as they are. Its date text, reader
// and writer each have their own header; this one is for callers that use them together.
#pragma once

#include "core/logdate.h"
#include "core/logreader.h"
#include "core/logwriter.h"
