// SPDX-License-Identifier: MIT
// A child process of a Windows test, with its standard input and output as pipes.
#pragma once

#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace brivo::testing {

inline std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// One argument as CommandLineToArgvW splits it back.
inline std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, L'\\');
  return out + L"\"";
}

class ChildProcess {
 public:
  // Starts program with args (UTF-8); started() is false when it could not be.
  ChildProcess(const std::string& program, const std::vector<std::string>& args) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE inRead = nullptr, outWrite = nullptr;
    if (!CreatePipe(&inRead, &in_, &inherit, 0) || !CreatePipe(&out_, &outWrite, &inherit, 0)) return;
    SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    std::wstring line = Quoted(Wide(program));
    for (const auto& a : args) line += L" " + Quoted(Wide(a));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead;
    si.hStdOutput = outWrite;
    si.hStdError = outWrite;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
      process_ = pi.hProcess;
      CloseHandle(pi.hThread);
    }
    CloseHandle(inRead);
    CloseHandle(outWrite);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    CloseInput();
    Wait();
    if (out_) CloseHandle(out_);
    if (process_) CloseHandle(process_);
  }

  bool started() const { return process_ != nullptr; }

  // Reads output up to the next line end, which it drops; empty at the end.
  std::string ReadLine() {
    std::string line;
    char c;
    DWORD got = 0;
    while (ReadFile(out_, &c, 1, &got, nullptr) && got == 1 && c != '\n') line += c;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  // The rest of the output.
  std::string ReadAll() {
    std::string all;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(out_, buffer, sizeof buffer, &got, nullptr) && got > 0) all.append(buffer, got);
    return all;
  }
  void CloseInput() {
    if (in_) CloseHandle(in_);
    in_ = nullptr;
  }
  // The exit status, after waiting for the end.
  int Wait() {
    if (!process_) return -1;
    WaitForSingleObject(process_, 30000);
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    return static_cast<int>(status);
  }

 private:
  HANDLE process_ = nullptr;
  HANDLE in_ = nullptr;
  HANDLE out_ = nullptr;
};

}  // namespace brivo::testing
