#pragma once

#include "store/pagecontext.h"
#include "store/settingskeys.h"
#include "store/settingsstore.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

namespace mirvo::ui {

// What a slider of the settings screen offers.
class SliderRange
{
    Q_GADGET
    QML_VALUE_TYPE(sliderRange)
    Q_PROPERTY(int from MEMBER from CONSTANT)
    Q_PROPERTY(int to MEMBER to CONSTANT)
    Q_PROPERTY(int step MEMBER step CONSTANT)

public:
    SliderRange() = default;
    explicit SliderRange(store::SliderSteps steps)
        : from(steps.from)
        , to(steps.to)
        , step(steps.step)
    { }

    int from = 0;
    int to = 0;
    int step = 0;
};

// A monitor the overlay card can be put on.
struct MonitorChoice
{
    QString name; // QScreen::name()
    QSize pixels; // its resolution
    bool primary = false;
};

// The settings screen's controls: each shows its key's value from the SettingsStore (the
// default when the key has no row) and writes it through setSetting, then calls its host
// commands in order. A failing command is ignored and skips the commands after it.
class SettingsPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mirvo::store::SettingsStore* settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(bool overlayEnabled READ overlayEnabled NOTIFY valuesChanged)
    Q_PROPERTY(QString interval READ interval NOTIFY valuesChanged)
    Q_PROPERTY(QString position READ position NOTIFY valuesChanged)
    Q_PROPERTY(QString language READ language NOTIFY valuesChanged)
    // The chosen language's name, or the stored code when it names none.
    Q_PROPERTY(QString languageName READ languageName NOTIFY valuesChanged)
    Q_PROPERTY(QString theme READ theme NOTIFY valuesChanged)
    Q_PROPERTY(int width READ width NOTIFY valuesChanged)
    Q_PROPERTY(int height READ height NOTIFY valuesChanged)
    Q_PROPERTY(int fontSize READ fontSize NOTIFY valuesChanged)
    Q_PROPERTY(int opacity READ opacity NOTIFY valuesChanged)
    Q_PROPERTY(int radius READ radius NOTIFY valuesChanged)
    Q_PROPERTY(bool autoSpeak READ autoSpeak NOTIFY valuesChanged)
    Q_PROPERTY(bool quietFullScreen READ quietFullScreen NOTIFY valuesChanged)
    // "online" or "system"; anything else stored reads as "online".
    Q_PROPERTY(QString speechVoice READ speechVoice NOTIFY valuesChanged)
    Q_PROPERTY(QString appFont READ appFont NOTIFY valuesChanged)
    Q_PROPERTY(bool autostart READ autostart NOTIFY autostartChanged)
    Q_PROPERTY(bool languageSaving READ languageSaving NOTIFY languageSavingChanged)
    // { label, value } in button order.
    Q_PROPERTY(QVariantList intervals READ intervals CONSTANT)
    // { label, value } of the two voices, in button order.
    Q_PROPERTY(QVariantList speechVoices READ speechVoices CONSTANT)
    // { name, label } of the monitors, e.g. "HDMI-1 — 1920 × 1080", in the system's order.
    Q_PROPERTY(QVariantList monitors READ monitors NOTIFY monitorsChanged)
    // The monitor the card is put on: the stored one when plugged in, else the primary.
    Q_PROPERTY(QString screen READ screen NOTIFY valuesChanged)
    // The eight position names in the picker's order.
    Q_PROPERTY(QStringList positions READ positions CONSTANT)
    // { code, name } in list order.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    // { id, label, bg, border, textPrimary, textMuted }: the overlay themes.
    Q_PROPERTY(QVariantList themes READ themes CONSTANT)
    Q_PROPERTY(mirvo::ui::SliderRange widthRange READ widthRange CONSTANT)
    Q_PROPERTY(mirvo::ui::SliderRange heightRange READ heightRange CONSTANT)
    Q_PROPERTY(mirvo::ui::SliderRange fontSizeRange READ fontSizeRange CONSTANT)
    Q_PROPERTY(mirvo::ui::SliderRange opacityRange READ opacityRange CONSTANT)
    Q_PROPERTY(mirvo::ui::SliderRange radiusRange READ radiusRange CONSTANT)

public:
    explicit SettingsPanel(QObject* parent = nullptr);
    // For tests: the page whose host commands the controls call.
    explicit SettingsPanel(store::PageContext& page, QObject* parent = nullptr);

    [[nodiscard]] store::SettingsStore* settings() const { return m_settings; }
    void setSettings(store::SettingsStore* settings);

    [[nodiscard]] bool overlayEnabled() const { return store::settingFlag(value(Key::OverlayEnabled)); }
    [[nodiscard]] QString interval() const { return value(Key::OverlayInterval); }
    [[nodiscard]] QString position() const { return value(Key::OverlayPosition); }
    [[nodiscard]] QString language() const { return value(Key::TargetLanguage); }
    [[nodiscard]] QString languageName() const;
    [[nodiscard]] QString theme() const { return value(Key::OverlayTheme); }
    [[nodiscard]] int width() const { return number(Key::OverlayWidth); }
    [[nodiscard]] int height() const { return number(Key::OverlayHeight); }
    [[nodiscard]] int fontSize() const { return number(Key::OverlayFontSize); }
    [[nodiscard]] int opacity() const { return number(Key::OverlayOpacity); }
    [[nodiscard]] int radius() const { return number(Key::OverlayRadius); }
    [[nodiscard]] bool autoSpeak() const { return store::settingFlag(value(Key::OverlayAutoSpeak)); }
    [[nodiscard]] bool quietFullScreen() const
    {
        return store::settingFlag(value(Key::OverlayQuietFullscreen));
    }
    [[nodiscard]] QString speechVoice() const;
    [[nodiscard]] QString appFont() const { return value(Key::AppFont); }
    [[nodiscard]] bool autostart() const { return m_autostart; }
    [[nodiscard]] bool languageSaving() const { return m_languageSaving; }
    [[nodiscard]] static QVariantList intervals();
    [[nodiscard]] static QVariantList speechVoices();
    [[nodiscard]] static QStringList positions();
    [[nodiscard]] QVariantList monitors() const;
    [[nodiscard]] QString screen() const;
    // Replaces the monitors read from the system (tests give fake ones).
    void setMonitors(QList<MonitorChoice> monitors);
    [[nodiscard]] static QString monitorLabel(const MonitorChoice& monitor);
    [[nodiscard]] static QVariantList languages();
    [[nodiscard]] static QVariantList themes();
    [[nodiscard]] static SliderRange widthRange() { return sliderOf(Key::OverlayWidth); }
    [[nodiscard]] static SliderRange heightRange() { return sliderOf(Key::OverlayHeight); }
    [[nodiscard]] static SliderRange fontSizeRange() { return sliderOf(Key::OverlayFontSize); }
    [[nodiscard]] static SliderRange opacityRange() { return sliderOf(Key::OverlayOpacity); }
    [[nodiscard]] static SliderRange radiusRange() { return sliderOf(Key::OverlayRadius); }

    QCoro::Task<> toggleOverlayAsync();
    QCoro::Task<> choosePositionAsync(QString name);
    QCoro::Task<> chooseLanguageAsync(QString code);
    // Stores the monitor, then places the card on it at the stored position.
    QCoro::Task<> chooseScreenAsync(QString name);
    // Width or height: the write, a resize keeping the other stored dimension, then the
    // window is anchored again at the stored position.
    QCoro::Task<> resizeAsync(store::SettingKey key, int value);
    QCoro::Task<> loadAutostartAsync();
    QCoro::Task<> toggleAutostartAsync();
    QCoro::Task<> resetAsync();

    Q_INVOKABLE void toggleOverlay();
    Q_INVOKABLE void chooseInterval(const QString& value);
    Q_INVOKABLE void choosePosition(const QString& name);
    Q_INVOKABLE void chooseLanguage(const QString& code);
    Q_INVOKABLE void chooseScreen(const QString& name);
    Q_INVOKABLE void setWidth(int value);
    Q_INVOKABLE void setHeight(int value);
    Q_INVOKABLE void setFontSize(int value);
    Q_INVOKABLE void setOpacity(int value);
    Q_INVOKABLE void setRadius(int value);
    Q_INVOKABLE void chooseTheme(const QString& id);
    Q_INVOKABLE void toggleAutoSpeak();
    Q_INVOKABLE void toggleQuietFullScreen();
    Q_INVOKABLE void chooseSpeechVoice(const QString& value);
    Q_INVOKABLE void chooseFont(const QString& id);
    Q_INVOKABLE void loadAutostart();
    Q_INVOKABLE void toggleAutostart();
    Q_INVOKABLE void testPronunciation();
    Q_INVOKABLE void reset();

signals:
    void settingsChanged();
    void valuesChanged();
    void autostartChanged();
    void languageSavingChanged();
    void monitorsChanged();

private:
    using Key = store::SettingKey;

    // The stored text, or the key's default when there is none.
    [[nodiscard]] QString value(Key key) const;
    // The stored number brought into the key's range, or the default's.
    [[nodiscard]] int number(Key key) const;
    [[nodiscard]] static SliderRange sliderOf(Key key)
    {
        return SliderRange(*store::settingEntry(key).slider);
    }
    store::PageContext& page();
    QCoro::Task<> write(Key key, QString value);
    // Whether the command succeeded.
    QCoro::Task<bool> command(QString name, Json args = Json::object());
    void writeLater(Key key, const QString& value);
    void run(QCoro::Task<> task, const char* what);
    void followScreens();

    QPointer<store::SettingsStore> m_settings;
    store::PageContext* m_page = nullptr;
    bool m_autostart = false;
    bool m_languageSaving = false;
    QList<MonitorChoice> m_monitors;
};

} // namespace mirvo::ui
