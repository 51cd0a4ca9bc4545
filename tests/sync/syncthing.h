// SPDX-License-Identifier: MIT
// Two real Syncthing instances on this machine sharing one folder: each with a home and a
// config of its own, on loopback addresses and free ports, with discovery, relays, NAT and
// usage reporting off. Both are stopped when the pair is destroyed, and killed with the
// test process if it dies first.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace brivo::testing {

struct SyncDevice {
  std::string name;
  std::filesystem::path home;    // Syncthing's keys, config and database
  std::filesystem::path folder;  // the shared folder
  std::filesystem::path local;   // the user's local folders: state, runtime
  std::string id;
  std::string apiKey;
  int guiPort = 0;
  int listenPort = 0;
  std::unique_ptr<QProcess> process;

  std::filesystem::path Log() const { return folder / "Brivo.txt"; }
  std::filesystem::path State() const { return local / "state"; }
  std::filesystem::path Runtime() const { return local / "run"; }
};

class SyncPair {
 public:
  explicit SyncPair(const std::filesystem::path& dir);
  ~SyncPair();

  // Why syncthing cannot run here (not installed, cannot generate its keys), or empty.
  static std::string Unavailable();

  // Starts both and waits until they are connected; false with why set.
  bool Start(std::string& why);
  void Stop();

  // The REST API of d: a GET or POST of path; the JSON answer (null on failure).
  QJsonDocument Get(SyncDevice& d, const std::string& path);
  bool Post(SyncDevice& d, const std::string& path);

  bool Connected();
  // Pauses (or resumes) the connection between the two.
  void Pause();
  void Resume();
  // Asks both to rescan the folder now.
  void Rescan();

  // Runs the event loop (so a window sees its files change) until done() or timeoutMs.
  static bool WaitFor(const std::function<bool()>& done, int timeoutMs);

  SyncDevice a, b;

 private:
  bool Prepare(SyncDevice& d, std::string& why);
  void WriteConfig(SyncDevice& d, const SyncDevice& other);
  std::filesystem::path dir_;
};

}  // namespace brivo::testing
