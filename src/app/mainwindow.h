// The main window "Brivo": the list above a bottom bar with the "View" and "File" buttons.
// Building it runs the whole start-up: settings, columns, font, the log file.
#pragma once

#include <QFont>
#include <QMainWindow>

#include <string>

namespace brivo {

struct Session;

class MainList;
class ListModel;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The window over session s; defaultLogFile is the log used when the settings name none.
  MainWindow(Session& s, std::string defaultLogFile, QWidget* parent = nullptr);
  ~MainWindow() override;

  Session& session() const { return session_; }
  MainList* List() const;
  ListModel* Model() const;

  // DisplayScale, ListWidth and ListHeight from the screen and the client area.
  void Layout();
  // ListFont from the list's own font with the lfHeight and ClearType options.
  void RebuildFont();
  // Brings the window to the front (a later start of the program asked for it).
  void Raise();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CreateMenuBar();
  void CreateShortcuts();
  Session& session_;
  std::string defaultLogFile_;
  QFont baseFont_;  // the list's font before the settings apply: the template of ListFont
};

// <Documents>/Brivo.txt, the log used when the settings name none.
std::string DocumentsLogPath();

}  // namespace brivo
