// SPDX-License-Identifier: MIT
// The log text file: one entry per line, TAB-separated fields (date[Ttime], subject,
// number, tags...), CR LF line ends, UTF-8 bytes kept as they are. Its date text, reader
// and writer each have their own header; this one is for callers that use them together.
#pragma once

#include "core/log/logdate.h"
#include "core/log/logreader.h"
#include "core/log/logwriter.h"
