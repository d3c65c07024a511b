#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace korvel::inet {

// Transfer states as the StateChanged event numbers them.
enum InetState : int {
    icNone = 0,
    icHostResolvingHost = 1,
    icHostResolved = 2,
    icConnecting = 3,
    icConnected = 4,
    icRequesting = 5,
    icRequestSent = 6,
    icReceivingResponse = 7,
    icResponseReceived = 8,
    icDisconnecting = 9,
    icDisconnected = 10,
    icError = 11,
    icResponseCompleted = 12,
};

// One HTTP transfer at a time: Execute starts a GET and returns at once, the
// transfer runs while window events are processed, and its progress arrives as
// StateChanged events. The body is kept whole until the next Execute or a
// Cancel, so it can be read in chunks after the transfer has finished.
class Inet : public QObject {
    Q_OBJECT
public:
    explicit Inet(QObject* parent = nullptr);
    ~Inet() override;

    // Only "GET" is carried out; any other operation raises Error 35754.
    void Execute(const QString& url, const QString& operation = QStringLiteral("GET"));
    bool StillExecuting() const { return m_executing; }
    // The next at most size bytes of the body; empty at its end.
    QByteArray GetChunk(int size);
    // Ends the running transfer and drops the body.
    void Cancel();

    // The HTTP status of the last response, 0 before headers arrived.
    int ResponseCode() const { return m_status; }
    // True when the last transfer ended with an error (a broken connection, a
    // time-out), even when a status arrived before it.
    bool TransferFailed() const { return m_failed; }

    // One plain sentence on why the last transfer failed ("The server refused
    // the connection."); empty when it did not.
    QString FailureText() const { return m_failed ? m_failureText : QString(); }

    // Milliseconds a transfer may stall before it fails; 0 for none.
    int RequestTimeout() const { return m_timeoutMs; }
    void setRequestTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // Milliseconds a whole transfer may take, however steadily bytes arrive;
    // 0 for no bound. A server that sends a byte now and then stays under
    // the stall time-out for ever; this bound ends it.
    int Deadline() const { return m_deadlineMs; }
    void setDeadline(int milliseconds) { m_deadlineMs = milliseconds; }

    // The most body bytes a transfer may bring (after any decompression); a
    // longer body is cut off at once and the transfer fails. 0 for no limit.
    qint64 MaximumBodySize() const { return m_maxBody; }
    void setMaximumBodySize(qint64 bytes) { m_maxBody = bytes; }

    // Waits on the event loop, without spinning, until the running transfer
    // has delivered its last state or was cancelled.
    void WaitForEnd(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

signals:
    void StateChanged(int state);
    // The running transfer has ended: its last state was delivered, or it was
    // cancelled.
    void Ended();

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    bool takeBody(QNetworkReply* reply);
    void fail(const QString& text);
    void onDeadline();
    void post(int state, bool last = false);
    void release();

    std::unique_ptr<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    qsizetype m_readPos = 0;
    int m_status = 0;
    int m_timeoutMs = 60000;
    int m_deadlineMs = 0;
    QTimer* m_deadline = nullptr;
    QString m_failureText;
    qint64 m_maxBody = 0;
    bool m_executing = false;
    quint64 m_generation = 0;
    bool m_failed = false;
    bool m_receiving = false;
};

} // namespace korvel::inet
