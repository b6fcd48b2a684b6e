// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal's main window. Its handlers are spread over one file per area:
//   Layout.cpp          controls, places, anchors, component order and lookup
//   PortControl.cpp     start-up, "Port Ac" / "Port Kapat", panels, resize
//   ReceiveDisplay.cpp  the receive log and the response time
//   Conversions.cpp     Csum, CR+LF and the "Çevir" tool
//   Dispatch.cpp        where outgoing data goes (serial, UDP, row transports, HTTP)
//   SendRows.cpp        send rows, their timers and column toggles
//   SettingsFiles.cpp   Settings.ini and Data.ini
//   TcpClient.cpp       "Tcp Client" and "idtcp"
//   TcpServerUdp.cpp    "Tcp Server " and the UDP endpoint
//   Usb.cpp             USB HID devices

#include "hid/HIDinterface.h"
#include "window/Checksums.h"
#include "window/HexText.h"
#include "window/LazyRows.h"
#include "window/RowSend.h"
#include "window/TextEncoding.h"
#include "window/UnitStopWatch.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTcpServer;
class QTcpSocket;
class QTimer;
class TBoundedTcpServer;
class TComPort;
class TLogView;
class TPanel;
class TRadioGroup;
class TShape;
class TSplitterBar;
class TUdpEndpoint;
class TIdTcpClient;
class TReverseLookup;
class TIniFile;
class TExtensionHost;
struct TByteStreamRequest;
struct TByteStreamTarget;
struct THIDReport;
struct TRowSide;

// How received bytes become characters: the serial rule (code = byte) or the ANSI code page.
enum class TByteRule { Serial, Ansi };

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // settingsDir is the settings folder: Settings.ini and Data.ini live there.
    explicit TForm1(const QString& settingsDir, QWidget* parent = nullptr);
    ~TForm1() override;

    // The window's font; the application uses it too, so style sheets keep it.
    static QFont DesignedFont();

    // Component order and lookup by name, as the window owns them.
    // Every component, rows that wait for their widgets included (they get them now).
    const std::vector<QObject*>& Components() const;
    QObject* FindComponent(const QString& name) const;
    template <class T> T* Find(const QString& name) const {
        return qobject_cast<T*>(FindComponent(name));
    }

    // The start-up marker (the window's tag number).
    int StartupMarker() const { return FTag; }

    // ---- what the window tells of its state (read only) ----
    bool IsSerialPortOpen() const { return SerialPortOpen; }
    bool IsUSBDeviceOpen() const { return USBDeviceOpen; }
    // A send went out whose response time is still to come.
    bool IsTimingResponse() const { return sureyaz && sw && sw->IsRunning(); }
    // True while a row send is under way (it may wait: HTTP, line exchange, USB, a box).
    bool SendInProgress() const { return FSendDepth > 0; }
    // What the outgoing queues hold that their peers have not taken yet, in bytes.
    struct TOutputQueues {
        qint64 Serial = 0, SerialBound = 0, Client = 0, ServerPeer = 0;
    };
    TOutputQueues OutputQueues() const;
    // The number "usb ac" opened (as typed, before the library's 8 bits); -1 when none is open.
    int OpenUSBDeviceNumber() const { return USBDeviceIndex; }
    // A send was timed: the next received chunk may carry its response time.
    bool IsResponseTimeDue() const { return sureyaz; }
    // "Port Ac" chose the UDP endpoint: sends go to it (it binds again after "Port Kapat").
    bool IsUdpChosen() const { return ethernetsoket; }
    // The port "Tcp Server " listens on; 0 when it does not listen.
    quint16 TcpServerPort() const;
    // The port of the newest peer of "Tcp Server " (the one rows go to) while it is
    // connected; 0 otherwise.
    quint16 NewestServerPeerPort() const;
    // "Tcp Client" has no connection, nor one being made.
    bool IsTcpClientIdle() const;
    // "idtcp" counts itself connected (it learns that the server has gone only at a send).
    bool IsIdTcpConnected() const { return IsIdtcpConnected; }

    // Send rows added beside the template row, on the left ("X") and the right ("Y") panel.
    int XRowCount() const { return X; }
    int YRowCount() const { return Y; }

    // ---- what the program's start asks of the window ----
    // Chooses the port and the rate (either may be empty: left as loaded). An entry equal to
    // the value, letter case ignored as the settings load matches, or else a new entry.
    void SelectStartPort(const QString& port, const QString& baud);
    // "Port Ac", as the user would press it, unless it cannot be pressed (a port is open).
    void PressPortOpen();

    // ---- test seams ----
    void SetHttpTimeoutMs(int ms) { HttpTimeoutMs = ms; }
    // The folder "listele" scans for device nodes.
    void SetSerialDeviceFolder(const QString& dir) { SerialDeviceDir = dir; }

private:
    // ---- window-wide state ----
    bool SerialPortOpen = false;
    bool USBDeviceOpen = false;
    int USBDeviceIndex = -1;
    uint8_t USBDeviceCount = 0;
    THIDDeviceTable USBDevices;

    // ---- fields ----
    TComPort* ComPort1 = nullptr;
    std::unique_ptr<TStopWatch> sw;
    bool sureyaz = false;
    bool ethernetsoket = false;
    int X = 0;
    int Y = 0;
    QPointer<QTcpSocket> Tempsocket;
    QString PopupMenu1HelpContext;
    bool IsIdtcpConnected = false;
    QTcpServer* ServerSocket1 = nullptr;
    QTcpSocket* ClientSocket1 = nullptr;
    TUdpEndpoint* IdUDPServer1 = nullptr;
    TIdTcpClient* IdTCPClient1 = nullptr;
    // What the tools beside the designed window see of it (not among the owned components).
    TExtensionHost* ExtensionHost = nullptr;

    // ---- controls (names as designed) ----
    TSplitterBar *Splitter1 = nullptr, *Splitter3 = nullptr, *Splitter2 = nullptr;
    QPushButton *Button11 = nullptr, *Button12 = nullptr, *Button7 = nullptr, *Button13 = nullptr;
    QPushButton *Button18 = nullptr, *Button19 = nullptr;
    QLineEdit *Edit5 = nullptr, *Edit6 = nullptr;
    TPanel* Panel1 = nullptr;
    TLogView* Memo1 = nullptr;
    QCheckBox *CheckBoxSureGoster = nullptr, *CheckBoxYeniSatiraEkle = nullptr;
    TPanel* Panel2 = nullptr;
    TShape* OpenIndicator = nullptr;
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr;
    QComboBox *ComboBox4 = nullptr, *ComboBox5 = nullptr;
    QPushButton *Button2 = nullptr, *Button4 = nullptr, *Button6 = nullptr, *Button3 = nullptr;
    QLineEdit *Edit2 = nullptr, *EditCRLF = nullptr;
    TRadioGroup *RadioGroup1 = nullptr, *RadioGroup2 = nullptr;
    QCheckBox *CheckBoxGonderSonrasiSatirEkle = nullptr, *CheckBoxAlmaHexString = nullptr;
    QLineEdit *EditCevirilecekData = nullptr, *EditCevrilenData = nullptr;
    QPushButton* ButtonCevir = nullptr;
    QLineEdit *EditIP = nullptr, *Editport = nullptr;
    QCheckBox *CheckBoxTcpClient = nullptr, *CheckBoxHexStr2 = nullptr,
              *CheckBoxTcpServer = nullptr;
    QPushButton *Button33 = nullptr, *Button9 = nullptr, *Button10 = nullptr, *Button17 = nullptr;
    QCheckBox* CheckBox13 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;
    QPushButton *ScanBut = nullptr, *CloseButton = nullptr, *OpenBut = nullptr;
    QLineEdit *NumberBox = nullptr, *ReportIdEdit = nullptr;
    QCheckBox *CheckBoxIdTcp = nullptr, *CheckBoxHttpRequest = nullptr;
    TPanel *Panel3 = nullptr, *Panel4 = nullptr;
    QPushButton *ButtonXGonder = nullptr, *ButtonXCSUM = nullptr, *ButtonXCRLF = nullptr;
    QPushButton *ButtonYGonder = nullptr, *ButtonYCSUM = nullptr, *ButtonYCRLF = nullptr;
    QLineEdit *EditXTimer = nullptr, *EditXData = nullptr, *EditYTimer = nullptr,
              *EditYData = nullptr;
    QCheckBox *CheckBoxXTimer = nullptr, *CheckBoxXHex = nullptr;
    QCheckBox *CheckBoxYTimer = nullptr, *CheckBoxYHex = nullptr;
    QCheckBox *CheckBoxTimerGoster = nullptr, *CheckBoxHexGoster = nullptr,
              *CheckBoxCRLFGoster = nullptr, *CheckBoxCsumGoster = nullptr;
    QCheckBox *CheckBoxTimerY = nullptr, *CheckBoxHexY = nullptr, *CheckBoxCrlfY = nullptr,
              *CheckBoxCsumY = nullptr;
    QPushButton *ButtonEkle1 = nullptr, *ButtonEkle2 = nullptr;
    QTimer *TimerX = nullptr, *TimerY = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* simAta1 = nullptr;

    // ---- start-up, port control and layout ----
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void FormResize();
    void Button3Click(QObject* Sender);
    void Button4Click(QObject* Sender);
    void Button6Click(QObject* Sender);
    void BitBtn1Click(QObject* Sender);
    void BitBtn2Click(QObject* Sender);
    void BitBtn3Click(QObject* Sender);
    void Panel1DblClick(QObject* Sender);
    void Panel2DblClick(QObject* Sender);
    void Button33Click(QObject* Sender);
    // The port list's folder of device nodes ("/dev"; tests give their own).
    QString SerialDeviceDir = QStringLiteral("/dev");

    // ---- receive display ----
    void ComPort1ReceiveCallBack(const QString& Data);
    // One received chunk by the display rules; network transports pass the ANSI rule.
    void ShowReceived(const QByteArray& bytes, TByteRule rule);
    // The display text of a chunk by "hex / string" (without timing or placement).
    QString DisplayText(const QByteArray& bytes, TByteRule rule) const;
    // Puts display text into the log as a new line or appended, then scrolls to the end.
    void PlaceInLog(const QString& text);
    // Adds a line of the window's own (a message, a connection notice) and scrolls to it.
    void LogLine(const QString& line);
    // The bytes of a send, shown in the log when LogSentData is on.
    void ShowSent(const QByteArray& bytes, TByteRule rule);
    void ComPort1PortClose(QObject* Sender);

    // ---- conversions ----
    TCsumOptions CsumOptions() const;
    QString Csum(const QString& TempStr) const;
    void Button10Click(QObject* Sender);
    void Button12Click(QObject* Sender);
    void Button13Click(QObject* Sender);
    void ButtonXCSUMClick(QObject* Sender);
    void Button17Click(QObject* Sender);
    void Button18Click(QObject* Sender);
    void Button19Click(QObject* Sender);
    void ButtonXCRLFClick(QObject* Sender);
    void ButtonCevirClick(QObject* Sender);

    // ---- dispatch ----
    // row: the send row's name, empty for the send line.
    void SendToOpenPort(const QString& Data, bool Hex, TSendOrigin origin = TSendOrigin::User,
                        const QString& row = QString());
    void Button9Click(QObject* Sender);
    void Button11Click(QObject* Sender);
    void Button7Click(QObject* Sender);
    void ButtonXGonderClick(QObject* Sender);
    // A row timer's tick: the row's send, unless another send is under way or waits.
    void RowTimerSend(QObject* sendButton);
    // A send that an outgoing queue cannot take: a line in the log for a user's send.
    void RefuseSend(TSendOrigin origin);
    QString SendHttpRequest(const QString& URL, const QString& Body);
    // Time limit of one HTTP request, in milliseconds.
    int HttpTimeoutMs = 30000;

    // ---- send rows ----
    void ButtonEkle1Click(QObject* Sender);
    // Adds count rows as that many clicks of an "Ekle" button would (the data load).
    void AddRows(QPushButton* ekle, int count);
    // Gives widgets to the rows of a panel that came into sight (see LazyRows.h).
    void MakeRowsInSight(QWidget* panel);
    void CheckBoxTimerGosterClick(QObject* Sender);
    void CheckBoxHexGosterClick(QObject* Sender);
    void CheckBoxCRLFGosterClick(QObject* Sender);
    void CheckBoxCsumGosterClick(QObject* Sender);
    void AdjustDataEditWidths(QObject* Sender);
    void CheckBoxXTimerClick(QObject* Sender);
    void EditXTimerChange(QObject* Sender);
    void TimerXTimer(QObject* Sender);
    void TimerYTimer(QObject* Sender);
    void EditXDataKeyDown(QObject* Sender, int Key);
    void EditYDataKeyDown(QObject* Sender, int Key);
    void ButtonXGonderMouseDown(QObject* Sender);
    void simAta1Click(QObject* Sender);

    // ---- settings files ----
    void LoadSettings();
    void Button2Click(QObject* Sender);
    void LoadData();
    void SaveData();

    // ---- TCP client ----
    void CheckBoxTcpClientClick(QObject* Sender);
    void EditIPChange(QObject* Sender);
    void EditIPKeyPress(QObject* Sender, int Key);
    void CheckBoxIdTcpClick(QObject* Sender);
    // Sends bytes on the "Tcp Client" connection.
    void ClientSocketSend(const QByteArray& bytes);
    // The blocking line exchange of "idtcp": writes the line as it is (its line end
    // included); the reply as bytes (possibly empty).
    QByteArray IdTcpLineExchange(const QByteArray& line);
    bool IdTcpConnected() const;
    // The sockets' events.
    void ClientSocket1Connect(QObject* Socket);
    void ClientSocket1Disconnect(QObject* Socket);
    // ErrorCode: the Windows Sockets number of the error; set to 0 once dealt with.
    void ClientSocket1Error(QObject* Socket, int& ErrorCode);
    void ClientSocket1Read(QObject* Socket);
    void IdTCPClient1Connected(QObject* Sender);
    void IdTCPClient1Disconnected(QObject* Sender);
    // Bytes taken per read event of "Tcp Client"; the rest waits for the next one.
    static constexpr int ClientReadSize = 2048;
    // How long the "bağlandı" line waits for the peer's name before it goes without one.
    int ClientLookupLimitMs = 1500;

    // ---- TCP server and UDP ----
    void CheckBoxTcpServerClick(QObject* Sender);
    // Sends bytes to the newest peer of the server; dropped when there is none.
    void ServerPeerSend(const QByteArray& bytes);
    // "Port Ac" with "Udp" and "Port Kapat".
    void OpenUdpEndpoint();
    void CloseUdpEndpoint();
    // One datagram to the address and port fields.
    void SendUdpDatagram(const QByteArray& bytes);
    // The server's and the endpoint's events.
    void ServerSocket1Listen(QObject* Sender, QTcpServer* Socket);
    void ServerSocket1Accept(QObject* Sender, QTcpSocket* Socket);
    void ServerSocket1ClientRead(QObject* Sender, QTcpSocket* Socket);
    void IdUDPServer1UDPRead(const QByteArray& AData);

    // ---- USB ----
    void ScanButClick(QObject* Sender);
    void OpenButClick(QObject* Sender);
    void CloseButtonClick(QObject* Sender);
    void USBWrite(const QString& Text);
    // False when the device refused a report or went meanwhile: the rest was not sent.
    bool USBWriteBytes(QByteArray pending);
    void HIDReceiveCallBack(const THIDReport& report, uint8_t length);
    // Input reports that the HID library could not hold were dropped.
    void HIDReportsDropped(uint32_t count);
    void USBEventCallBack();
    void ListUSBDevice(int index, const THIDDeviceRecord& record);
    void UpdateUSBCloseButton();
    // Gives the HID library the two callbacks, which reach this window.
    void RegisterUSBCallBacks();

    // ---- the log's choices that extensions make (through the host) ----
    bool LogTimestamps = false;
    bool LogSentData = false;
    // The kind the "Csum" buttons append, chosen beside the designed window.
    TCsumKind CsumKind = TCsumKind::Xor;
    // Text received and sent as UTF-8 rather than by the code page's rules.
    bool TextUtf8 = false;
    // The received stream's sequence begun in one chunk and ended in the next.
    TUtf8Stream ReceivedUtf8;
    // Which of the decoded text the log keeps as bytes.
    TByteRuns ReceivedRuns;
    // Received text by the chosen encoding, timed and placed as bytes are.
    void ShowReceivedText(const QString& text);
    // Decoded UTF-8 continuing the log's last line, at about a byte per received byte.
    void AppendDecodedText(QStringView text);
    // Received bytes as a hex dump rather than by "hex / string".
    bool LogDump = false;
    void ShowReceivedDump(QByteArrayView bytes, const QString& stamp);
    // The bytes of a row's text: its code page or UTF-8.
    QByteArray TextSendBytes(const QString& text) const;
    // The text of a row's bytes, for the transports that take text (HTTP).
    QString TextOfSentBytes(const QByteArray& bytes) const;

private:
    // Usb.cpp
    void ScanUSBDevices(bool clearLog);
    void ListUSBDevices();
    // Closes an open device and marks none open.
    void CloseUSBDevice();
    // Changes whenever a device is closed or opened, so a send that lets the event loop run
    // learns that its device went meanwhile.
    int FUSBSession = 0;
    // Since the log was last cleared, another transport's data has reached it: a rescan that
    // a device change starts must not take it away.
    bool FLogHoldsOtherTransportData = false;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Tab and Shift+Tab follow the layout (Layout.cpp).
    bool focusNextPrevChild(bool next) override;

private:
    friend class TSendGuard;
    // Layout.cpp
    void CreateControls();
    void CreateWindowControls();
    void CreatePanel1Controls();
    void CreatePanel2Controls();
    void CreatePanel3Controls();
    void CreatePanel4Controls();
    void CreateNonVisualComponents();
    void ConnectHandlers();
    void Own(QObject* component);
    // Extensions.cpp
    void CreateExtensionHost();
    // ByteStream.cpp: the way out of a file send.
    TByteStreamRequest OpenByteStream();
    TByteStreamTarget SerialStreamTarget();
    TByteStreamTarget UdpStreamTarget();
    TByteStreamTarget UsbStreamTarget();
    void AlignPanels();
    // At the first showing: the focus on the first control in sight, not on a spare one.
    void FocusFirstInSight();
    // PortControl.cpp
    void CreateComPort();
    void ApplyLineSettings();
    void SetPanel1Size(int width, int height);
    // Conversions.cpp
    void AppendCsum(QLineEdit* field) const;
    // Dispatch.cpp
    TRowTransports RowTransportsOn() const;
    bool RowQueuesTake(const TRowTransports& on, qint64 size) const;
    void ServeRowTransports(const TRowTransports& on, const QByteArray& D, bool hex,
                            const QString& row);
    std::optional<TRowSend> ReadRow(QObject* sendButton) const;
    void SendRow(const TRowSend& send, TSendOrigin origin);
    // SendRows.cpp
    TRowSide RowSideOf(bool x) const;
    // The headers of both panels stay in front of rows that climb into them.
    std::array<QWidget*, 10> RowHeaders() const;
    void RaiseRowHeaders() const;
    // Whether a row's span meets the header band of its panel.
    bool MeetsRowHeaders(const QWidget* panel, const QRect& span) const;
    void ConnectRowHandlers(QObject* component);
    void MakeRow(bool x, int index, const TLazyRow& values);
    bool RowInSight(bool x, int index) const;
    // Gives widgets to the rows of a side up to that index; false when there were none to make.
    bool MakeLazyRows(bool x, int upToIndex);
    void MakeAllRows();
    // The row member that name stands for, if its row still waits for its widgets.
    bool MakeRowNamed(const QString& name);
    std::deque<TLazyRow>& LazyRowsOf(bool x) { return x ? FLazyRows.X : FLazyRows.Y; }
    void ApplyColumnToggle(QCheckBox* toggle, const QString& checkFragment,
                           const QString& editFragment, const QString& buttonFragment);
    // SettingsFiles.cpp
    QString SettingsIniPath() const;
    QString DataIniPath() const;
    void LoadAnsiCodePage(const TIniFile& ini);
    void LoadPanelAndLineEnd(const TIniFile& ini);
    void LoadRows(const TIniFile& ini);
    void LoadLazyRows(const TIniFile& ini);
    void SaveLazyRows(TIniFile& ini) const;
    void LoadWindowGeometry(const TIniFile& ini);
    // TcpClient.cpp, TcpServerUdp.cpp
    void CreateNetworkComponents();
    void DestroyNetworkComponents();
    void ConnectClientEvents();
    void DeactivateClientSocket();
    void ClientSocketFailed(int socketError, int sysErrno);
    void ClientSocketClosed();
    void LookUpClientPeer();
    void AnnounceClientConnection(const QString& hostName);
    void ContinueClientSocket();
    void ScheduleClientRead();
    void ConnectServerEvents();
    void ReportServerLimits(TBoundedTcpServer& server);
    void AcceptPendingConnections();
    void WireServerConnection(QTcpSocket* connection);
    void DeactivateServer();
    QString FClientHost;
    quint16 FClientPort = 0;
    TReverseLookup* FClientLookup = nullptr;
    bool FClientAnnouncing = false;   // the "bağlandı" line waits for the peer's name
    bool FClientClosePending = false; // closed by the peer; shown after the data still held
    bool FClientReadQueued = false;

    QString FSettingsDir;
    std::vector<QObject*> FComponents;
    mutable QHash<QString, QObject*> FNameIndex; // folded name -> first component of that name
    mutable size_t FNameIndexed = 0;             // how much of FComponents is in it
    TLazyRows FLazyRows;
    int FTag = 0;
    bool FShown = false;
    bool FClosingPort = false;
    int FSendDepth = 0;
    // Dispatch.cpp: users' row sends in the order given, while another send is under way.
    void RunRowSend(const TRowSend& send, TSendOrigin origin);
    void RunWaitingUserSends();
    std::deque<TRowSend> FWaitingUserSends;
};

// The one main window of the program (the HID callbacks reach it through this).
extern TForm1* Form1;
