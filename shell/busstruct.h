#pragma once
// The bus-structure window: the devices the bus scan found, as a tree under
// the root "PC" in the order found, so a node's index in the whole tree (root
// 0) is the device's index in the device table. A click or the arrow keys
// make the selected device current; a double click or Enter asks the main
// window to open its window (WM_OPEN_DEVICE_WINDOW, sent).
//
// Only nodes that stand for a device act: with no node selected, or a node
// whose index is not 1..DeviceCount (a root added by AddRootNode, a tree left
// over from before a new scan), nothing happens.

#include <QWidget>

class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

// What the window needs of the device table: how many entries are filled,
// and setting CurrentDevice. The owner of the table installs itself.
class IBusTreeDevices {
 public:
  virtual ~IBusTreeDevices() = default;
  virtual int DeviceCount() const = 0;
  virtual void SetCurrentDevice(int index) = 0;
};
// Installs selection (not owned); null means no devices.
void SetBusTreeDevices(IBusTreeDevices* selection);
IBusTreeDevices* BusTreeDevices();

class TfrmBusstruct : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmBusstruct(QWidget* parent = nullptr);

  QTreeWidget* trVBus;        // read-only tree, indent 19
  QProgressBar* ProgBarScan;  // 0..100, hidden; shown, set and hidden by the scan

  // Empties the tree and adds a root node with text; it becomes the current node.
  void ResetTree(const QString& text);
  // No current node; a root-level node with text is added after the existing roots.
  void AddRootNode(const QString& text);
  // Adds a node with text as the last child of the first root; the last node
  // of the tree becomes the current node and is selected.
  void AddDeviceNode(const QString& text);

  // The node worked on last; null when none.
  QTreeWidgetItem* CurrentNode() const { return m_current; }
  // Index of node in the whole tree, depth first, the first root being 0; -1 for none.
  int AbsoluteIndex(const QTreeWidgetItem* node) const;

  // The selected node becomes current; when it is a device, CurrentDevice := its index.
  void trVBusClick();
  // As a click; then, for a device, the main window is asked to open its window.
  void trVBusDblClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  // Enter acts as a double click, any other character as a click; both are
  // swallowed. Answers whether the key was taken.
  bool FormKeyPress(QKeyEvent* event);
  // The arrow keys up and down act as a click once the selection moved.
  void FormKeyUp(QKeyEvent* event);
  QTreeWidgetItem* SelectedNode() const;
  // The selected node when it stands for a device (index 1..DeviceCount), made current; else null.
  QTreeWidgetItem* TakeSelectedDevice(int* index);

  QTreeWidgetItem* m_current = nullptr;
};
