#pragma once

#include "store/pagecontext.h"
#include "store/settingsstore.h"

#include <optional>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QWindow;

namespace mirvo::ui {

// The speak hotkey of the Settings screen: shows speak_hotkey, records a new one from
// the next key press in the window, clears it, and keeps the stored one registered with
// the host while the screen exists (the screen is made anew each time its tab opens).
class SpeakHotkey : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mirvo::store::SettingsStore* settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(QString shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    // Why the last key pressed while recording was refused; empty otherwise.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    explicit SpeakHotkey(QObject* parent = nullptr);
    // For tests: the page whose host commands register the hotkey.
    explicit SpeakHotkey(store::PageContext& page, QObject* parent = nullptr);
    ~SpeakHotkey() override;

    [[nodiscard]] store::SettingsStore* settings() const { return m_settings; }
    void setSettings(store::SettingsStore* settings);
    [[nodiscard]] const QString& shown() const { return m_shown; }
    [[nodiscard]] bool recording() const { return m_recording; }
    [[nodiscard]] const QString& notice() const { return m_notice; }

    // The accelerator text of a key press: "Ctrl", "Alt", "Shift" as held, in that order,
    // then the key's name. Nothing for a modifier key alone, nor for a key the global-hotkey
    // layer cannot grab (a key with no name, F25 and up, CapsLock, NumLock).
    [[nodiscard]] static std::optional<QString> acceleratorFor(
        int key, Qt::KeyboardModifiers modifiers, const QString& text);

    // Takes every key press of `item`'s window until one that is not a modifier alone.
    Q_INVOKABLE void startRecording(QQuickItem* item);
    // One key press while recording; whether it was taken. A key that cannot be a hotkey is
    // refused with a notice and recording goes on.
    bool press(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    Q_INVOKABLE void clear();

signals:
    void settingsChanged();
    void shownChanged();
    void recordingChanged();
    void noticeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    store::PageContext* page();
    void follow();
    // Shows `accelerator` and moves the registration from the previous one to it.
    void adopt(const QString& accelerator);
    void stopRecording();
    void write(const QString& accelerator);
    void setNotice(const QString& notice);

    QPointer<store::SettingsStore> m_settings;
    store::PageContext* m_page = nullptr;
    QPointer<QWindow> m_window;
    QString m_shown;
    std::optional<QString> m_active; // what was last registered; none until the store loads
    bool m_recording = false;
    QString m_notice;
};

} // namespace mirvo::ui
