import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Ui

// The Settings tab: the overlay's look and behaviour, the learner language, the interface
// font, autostart, and the account and backup boxes.
Item {
    id: view
    property SettingsStore settings

    implicitHeight: settings && settings.loading ? 104 : column.implicitHeight

    SettingsPanel {
        id: panel
        settings: view.settings
        Component.onCompleted: loadAutostart()
    }

    Spinner {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 40
        visible: view.settings && view.settings.loading
    }

    ColumnLayout {
        id: column
        width: parent.width
        visible: !(view.settings && view.settings.loading)
        spacing: 12

        // Title row.
        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            spacing: Theme.spaceMd
            AppText {
                Layout.alignment: Qt.AlignBaseline
                text: "Settings"
                textSize: Theme.textXl
                font.weight: Font.Bold
            }
            AppText {
                Layout.alignment: Qt.AlignBaseline
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: "Overlay appearance and app preferences"
                textSize: Theme.textSm
                color: Theme.textMuted
            }
            ActionButton {
                iconName: "rotate-ccw"
                text: " Reset"
                font.pixelSize: Theme.textSm
                topPadding: Theme.spaceSm
                bottomPadding: Theme.spaceSm
                leftPadding: 14
                rightPadding: 14
                onClicked: panel.reset()
            }
        }

        AccountBox {
            Layout.fillWidth: true
            settings: view.settings
        }

        // Overlay.
        SettingsCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Rectangle {
                        width: 40
                        height: 40
                        radius: 12
                        color: panel.overlayEnabled ? Theme.tint(Theme.accentSuccess, 0.12) : Theme.bgActive
                        Icon {
                            anchors.centerIn: parent
                            name: "layers"
                            size: 20
                            color: panel.overlayEnabled ? Theme.accentSuccess : Theme.textSecondary
                        }
                    }
                    Column {
                        Layout.fillWidth: true
                        AppText {
                            text: "Overlay"
                            textSize: 14
                            font.weight: Font.Bold
                        }
                        AppText {
                            text: panel.overlayEnabled ? "Words appear on screen" : "Overlay is off"
                            textSize: Theme.textSm
                            color: panel.overlayEnabled ? Theme.accentSuccess : Theme.textMuted
                        }
                    }
                    AppSwitch {
                        checked: panel.overlayEnabled
                        Accessible.name: "Overlay"
                        onToggled: panel.toggleOverlay()
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spaceMd
                    Layout.bottomMargin: Theme.spaceMd
                    height: 1
                    color: Theme.border
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Icon {
                        name: "timer"
                        size: 16
                        color: Theme.textSecondary
                    }
                    AppText {
                        text: "Interval"
                        textSize: Theme.textSm
                        font.weight: Font.DemiBold
                        color: Theme.textSecondary
                    }
                    Item { Layout.fillWidth: true }
                    Repeater {
                        model: panel.intervals
                        delegate: AppButton {
                            id: pill
                            required property var modelData
                            readonly property bool selected: panel.interval === modelData.value
                            text: modelData.label
                            topPadding: 5
                            bottomPadding: 5
                            leftPadding: 11
                            rightPadding: 11
                            contentItem: AppText {
                                text: pill.text
                                textSize: Theme.textXs
                                font.weight: pill.selected ? Font.Bold : Font.DemiBold
                                color: pill.selected ? Theme.textInverse : pill.hovered ? Theme.textPrimary : Theme.textMuted
                                Accessible.ignored: true
                            }
                            background: Rectangle {
                                radius: Theme.radiusPill
                                color: pill.selected ? Theme.accent : "transparent"
                                border.color: pill.selected ? Theme.accent : Theme.borderLight
                            }
                            onClicked: panel.chooseInterval(modelData.value)
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spaceMd
                    spacing: 10
                    Column {
                        Layout.fillWidth: true
                        AppText {
                            text: "Hide during full-screen apps"
                            textSize: Theme.textSm
                            font.weight: Font.DemiBold
                        }
                        AppText {
                            text: "The card steps aside for games, films and presentations"
                            textSize: Theme.textXs
                            color: Theme.textMuted
                        }
                    }
                    AppSwitch {
                        checked: panel.quietFullScreen
                        Accessible.name: "Hide during full-screen apps"
                        onToggled: panel.toggleQuietFullScreen()
                    }
                }
            }
        }

        // Position and appearance.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SettingsCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                ColumnLayout {
                    width: parent.width
                    spacing: 0
                    SectionHeader {
                        Layout.bottomMargin: Theme.spaceLg
                        icon: "monitor"
                        title: "Position"
                        subtitle: "Screen placement"
                    }
                    PositionPicker {
                        Layout.fillWidth: true
                        positions: panel.positions
                        current: panel.position
                        onChosen: name => panel.choosePosition(name)
                    }
                    AppText {
                        Layout.topMargin: Theme.spaceMd
                        visible: panel.monitors.length >= 2
                        text: "Monitor"
                        textSize: Theme.textSm
                        font.weight: Font.DemiBold
                    }
                    Flow {
                        Layout.fillWidth: true
                        Layout.topMargin: Theme.spaceSm
                        visible: panel.monitors.length >= 2
                        spacing: Theme.spaceSm
                        Repeater {
                            model: panel.monitors
                            delegate: AppButton {
                                id: monitorPill
                                required property var modelData
                                readonly property bool selected: panel.screen === modelData.name
                                text: modelData.label
                                topPadding: 5
                                bottomPadding: 5
                                leftPadding: 11
                                rightPadding: 11
                                Accessible.role: Accessible.RadioButton
                                Accessible.name: text
                                Accessible.checkable: true
                                Accessible.checked: selected
                                contentItem: AppText {
                                    text: monitorPill.text
                                    textSize: Theme.textXs
                                    font.weight: monitorPill.selected ? Font.Bold : Font.DemiBold
                                    color: monitorPill.selected ? Theme.textInverse : monitorPill.hovered ? Theme.textPrimary : Theme.textMuted
                                    Accessible.ignored: true
                                }
                                background: Rectangle {
                                    radius: Theme.radiusPill
                                    color: monitorPill.selected ? Theme.accent : "transparent"
                                    border.color: monitorPill.selected ? Theme.accent : Theme.borderLight
                                }
                                onClicked: panel.chooseScreen(modelData.name)
                            }
                        }
                    }
                    LanguageDropdown {
                        Layout.fillWidth: true
                        Layout.topMargin: 14
                        languages: panel.languages
                        current: panel.language
                        currentName: panel.languageName
                        saving: panel.languageSaving
                        onChosen: code => panel.chooseLanguage(code)
                    }
                }
            }
            SettingsCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                ColumnLayout {
                    width: parent.width
                    spacing: 14
                    SectionHeader {
                        Layout.bottomMargin: 10
                        icon: "sliders-horizontal"
                        title: "Appearance"
                    }
                    SliderRow {
                        Layout.fillWidth: true
                        label: "Width"
                        from: panel.widthRange.from; to: panel.widthRange.to; step: panel.widthRange.step
                        value: panel.width
                        onMoved: value => panel.setWidth(value)
                    }
                    SliderRow {
                        Layout.fillWidth: true
                        label: "Height"
                        from: panel.heightRange.from; to: panel.heightRange.to; step: panel.heightRange.step
                        value: panel.height
                        onMoved: value => panel.setHeight(value)
                    }
                    SliderRow {
                        Layout.fillWidth: true
                        label: "Font Size"
                        from: panel.fontSizeRange.from; to: panel.fontSizeRange.to; step: panel.fontSizeRange.step
                        value: panel.fontSize
                        onMoved: value => panel.setFontSize(value)
                    }
                    SliderRow {
                        Layout.fillWidth: true
                        label: "Opacity"
                        unit: "%"
                        from: panel.opacityRange.from; to: panel.opacityRange.to; step: panel.opacityRange.step
                        value: panel.opacity
                        onMoved: value => panel.setOpacity(value)
                    }
                    SliderRow {
                        Layout.fillWidth: true
                        label: "Roundness"
                        from: panel.radiusRange.from; to: panel.radiusRange.to; step: panel.radiusRange.step
                        value: panel.radius
                        onMoved: value => panel.setRadius(value)
                    }
                }
            }
        }

        // Theme.
        SettingsCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spaceLg
                SectionHeader {
                    icon: "palette"
                    title: "Theme"
                    subtitle: "Overlay color scheme"
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: 6
                    columnSpacing: Theme.spaceSm
                    Repeater {
                        model: panel.themes
                        delegate: ChoiceTile {
                            id: themeTile
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: modelData.label
                            selected: panel.theme === modelData.id
                            onChosen: panel.chooseTheme(modelData.id)
                            Rectangle {
                                anchors.fill: parent
                                radius: 8
                                color: themeTile.modelData.bg
                                border.color: themeTile.modelData.border
                                Column {
                                    anchors.centerIn: parent
                                    AppText {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: "word"
                                        textSize: 11
                                        font.weight: Font.Bold
                                        color: themeTile.modelData.textPrimary
                                        Accessible.ignored: true
                                    }
                                    AppText {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: "/wɜːrd/"
                                        textSize: 8
                                        color: themeTile.modelData.textMuted
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // Pronunciation.
        SettingsCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: 14
                SectionHeader {
                    Layout.bottomMargin: 10
                    icon: "volume-2"
                    title: "Pronunciation"
                    subtitle: "Word audio playback"
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Column {
                        Layout.fillWidth: true
                        AppText {
                            text: "Voice"
                            textSize: Theme.textSm
                            font.weight: Font.DemiBold
                        }
                        AppText {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: "Online sounds more natural; System voice works offline"
                            textSize: Theme.textXs
                            color: Theme.textMuted
                        }
                    }
                    Repeater {
                        model: panel.speechVoices
                        delegate: AppButton {
                            id: voicePill
                            required property var modelData
                            readonly property bool selected: panel.speechVoice === modelData.value
                            text: modelData.label
                            topPadding: 5
                            bottomPadding: 5
                            leftPadding: 11
                            rightPadding: 11
                            Accessible.role: Accessible.RadioButton
                            Accessible.checkable: true
                            Accessible.checked: selected
                            contentItem: AppText {
                                text: voicePill.text
                                textSize: Theme.textXs
                                font.weight: voicePill.selected ? Font.Bold : Font.DemiBold
                                color: voicePill.selected ? Theme.textInverse : voicePill.hovered ? Theme.textPrimary : Theme.textMuted
                                Accessible.ignored: true
                            }
                            background: Rectangle {
                                radius: Theme.radiusPill
                                color: voicePill.selected ? Theme.accent : "transparent"
                                border.color: voicePill.selected ? Theme.accent : Theme.borderLight
                            }
                            onClicked: panel.chooseSpeechVoice(modelData.value)
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Column {
                        Layout.fillWidth: true
                        AppText {
                            text: "Auto-pronounce"
                            textSize: Theme.textSm
                            font.weight: Font.DemiBold
                        }
                        AppText {
                            text: "Speak each new word in overlay automatically"
                            textSize: Theme.textXs
                            color: Theme.textMuted
                        }
                    }
                    AppSwitch {
                        checked: panel.autoSpeak
                        Accessible.name: "Auto-pronounce"
                        onToggled: panel.toggleAutoSpeak()
                    }
                }
                HotkeyRow {
                    Layout.fillWidth: true
                    settings: view.settings
                }
                ActionButton {
                    Layout.fillWidth: true
                    iconName: "volume-2"
                    text: " Test pronunciation"
                    font.pixelSize: Theme.textSm
                    onClicked: panel.testPronunciation()
                }
            }
        }

        // Font.
        SettingsCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spaceLg
                SectionHeader {
                    icon: "type"
                    title: "Font"
                    subtitle: "Interface typeface"
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: 4
                    columnSpacing: 6
                    rowSpacing: 6
                    Repeater {
                        model: AppFonts.entries
                        delegate: ChoiceTile {
                            id: fontTile
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: modelData.label
                            previewHeight: 24
                            selected: panel.appFont === modelData.id
                            onChosen: panel.chooseFont(modelData.id)
                            AppText {
                                anchors.centerIn: parent
                                text: "Aa"
                                textSize: 16
                                font.weight: Font.DemiBold
                                font.family: AppFonts.previewFamily(fontTile.modelData.id)
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
        }

        BackupBox {
            Layout.fillWidth: true
        }

        // Launch at Startup and updates.
        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: Theme.spaceSm
            spacing: 12
            SettingsCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                RowLayout {
                    width: parent.width
                    spacing: 12
                    Rectangle {
                        width: 28
                        height: 28
                        radius: 8
                        color: panel.autostart ? Theme.tint(Theme.accentSuccess, 0.12) : Theme.bgActive
                        Icon {
                            anchors.centerIn: parent
                            name: "power"
                            size: 14
                            color: panel.autostart ? Theme.accentSuccess : Theme.textSecondary
                        }
                    }
                    AppSwitch {
                        checked: panel.autostart
                        Accessible.name: "Launch at Startup"
                        onToggled: panel.toggleAutostart()
                    }
                    Column {
                        Layout.fillWidth: true
                        AppText {
                            text: "Launch at Startup"
                            textSize: Theme.textSm
                            font.weight: Font.DemiBold
                        }
                        AppText {
                            text: panel.autostart ? "Enabled" : "Disabled"
                            textSize: Theme.textXs
                            color: panel.autostart ? Theme.accentSuccess : Theme.textMuted
                        }
                    }
                }
            }
            UpdateCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
            }
        }
    }
}
