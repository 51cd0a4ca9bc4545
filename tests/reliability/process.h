// SPDX-License-Identifier: MIT
// Child processes for the reliability tests: started with pipes on their standard input
// and output, read line by line, killed or waited for.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <string>
#include <vector>

extern char** environ;

namespace brivo::reliability {

struct Child {
  pid_t pid = -1;
  int in = -1;   // the child's standard input
  int out = -1;  // the child's standard output

  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      Wait();
    }
    CloseIn();
    if (out >= 0) ::close(out);
  }

  // Starts argv[0] (a path) with extra "NAME=value" entries in its environment; the
  // child's standard error stays the test's. Returns false when it could not be started.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText = env;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in = toChild[1];
    out = fromChild[0];
    if (rc != 0) pid = -1;
    return rc == 0;
  }

  void CloseIn() {
    if (in >= 0) ::close(in);
    in = -1;
  }

  // One byte of output; -1 at the end of it.
  int ReadByte() {
    char c;
    for (;;) {
      const ssize_t n = ::read(out, &c, 1);
      if (n == 1) return static_cast<unsigned char>(c);
      if (n == 0 || errno != EINTR) return -1;
    }
  }

  // A line without its LF; false at the end of the output.
  bool ReadLine(std::string& line) {
    line.clear();
    for (int c; (c = ReadByte()) >= 0;) {
      if (c == '\n') return true;
      line.push_back(static_cast<char>(c));
    }
    return !line.empty();
  }

  // Everything the child has written so far and will write without blocking.
  std::string Drain() {
    std::string s;
    pollfd p{out, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP))) {
      char buf[4096];
      const ssize_t n = ::read(out, buf, sizeof buf);
      if (n <= 0) break;
      s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
  }

  void Send(const std::string& text) {
    const ssize_t n = ::write(in, text.data(), text.size());
    (void)n;
  }

  // The wait status; -1 when there is no child.
  int Wait() {
    if (pid <= 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    return status;
  }

  int Kill() {
    ::kill(pid, SIGKILL);
    return Wait();
  }
};

}  // namespace brivo::reliability
