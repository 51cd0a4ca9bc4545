// The main window "Brivo": the list above a bottom bar with the "View" and "File" buttons.
// Building it runs the whole start-up: settings, columns, font, the log file.
#pragma once

#include <QFont>
#include <QMainWindow>

namespace brivo {

class MainList;
class ListModel;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  MainList* List() const;
  ListModel* Model() const;

  // DisplayScale, ListWidth and ListHeight from the screen and the client area.
  void Layout();
  // ListFont from the list's own font with the lfHeight and ClearType settings.
  void RebuildFont();
  // Brings the window to the front (a later start of the program asked for it).
  void Raise();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CreateMenuBar();
  void CreateShortcuts();
  QFont baseFont_;  // the list's font before the settings apply: the template of ListFont
};

// <Documents>/Brivo.txt, the log used when the settings name none.
std::string DocumentsLogPath();

}  // namespace brivo
