import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls
import Mirvo.Shared
import Mirvo.Ui

// The sign-in panel over the whole window. A press on the backdrop or on × closes it;
// closing drops what was typed.
Popup {
    id: dialog
    property AccountSession session
    property bool showPassword: false

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width * 0.9 : 420)
    padding: 0
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape

    onAboutToShow: session.startForm()
    onOpened: emailField.forceActiveFocus()
    onClosed: {
        emailField.text = ""
        passwordField.text = ""
        showPassword = false
    }

    Connections {
        target: dialog.session
        function onCloseRequested() {
            dialog.close()
        }
    }

    Overlay.modal: Rectangle {
        color: Theme.scrimHeavy
    }

    background: Rectangle {
        color: Theme.bgSecondary
        border.width: 1
        border.color: Theme.border
        radius: Theme.radiusXl

        // Faint dots that fade out towards the middle of the panel.
        Canvas {
            anchors.fill: parent
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.roundedRect(1, 1, width - 2, height - 2, Theme.radiusXl - 1, Theme.radiusXl - 1)
                ctx.clip()
                const grid = 20
                const fade = height * 0.55
                for (let y = grid / 2; y < fade; y += grid) {
                    ctx.fillStyle = Theme.tint(Theme.accent, 0.12 * (1 - y / fade))
                    for (let x = grid / 2; x < width; x += grid)
                        ctx.fillRect(x, y, 1.5, 1.5)
                }
            }
        }
    }

    component FieldLabel: AppText {
        textSize: Theme.textSm
        font.weight: Font.DemiBold
        color: Theme.textSecondary
    }

    component Input: TextField {
        id: input
        width: parent.width
        color: Theme.textPrimary
        placeholderTextColor: Theme.textMuted
        selectionColor: Theme.selection
        selectedTextColor: Theme.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textBase
        font.weight: Font.DemiBold
        leftPadding: 14
        rightPadding: 14
        topPadding: 12
        bottomPadding: 12
        background: Rectangle {
            color: "transparent"
            radius: Theme.radiusSm
            border.width: 1
            border.color: input.activeFocus ? Theme.accent : Theme.borderLight
            Behavior on border.color {
                ColorAnimation {
                    duration: Theme.transitionMs
                }
            }
        }
        Accessible.role: Accessible.EditableText
    }

    // The field's own check, as a small note under it.
    component Prompt: AppText {
        visible: text !== ""
        topPadding: Theme.spaceXs
        textSize: Theme.textXs
        color: Theme.accentWarning
    }

    component Link: AppButton {
        id: link
        font.pixelSize: Theme.textSm
        font.weight: Font.DemiBold
        contentItem: AppText {
            text: link.text
            textSize: link.font.pixelSize
            font.weight: link.font.weight
            font.underline: link.hovered
            color: link.hovered ? Theme.accentHover : Theme.accent
            Accessible.ignored: true
        }
    }

    contentItem: Item {
        implicitHeight: column.implicitHeight + 80
        Accessible.role: Accessible.Dialog
        Accessible.name: "Welcome back"

        AppButton {
            id: closeButton
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: Theme.spaceMd
            width: 32
            height: 32
            text: "Close"
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "x"
                    size: 18
                    color: closeButton.hovered ? Theme.textPrimary : Theme.textSecondary
                }
            }
            background: Rectangle {
                radius: 8
                color: closeButton.hovered ? Theme.bgHover : "transparent"
            }
            onClicked: dialog.close()
        }

        Column {
            id: column
            x: 36
            y: 40
            width: parent.width - 72
            spacing: 0

            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Welcome back"
                textSize: 24
                font.weight: Font.ExtraBold
            }
            Item { width: 1; height: 6 }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Sign in to your Mirvo account"
                textSize: 14
                color: Theme.textSecondary
            }
            Item { width: 1; height: 28 }

            Rectangle {
                visible: dialog.session.error !== ""
                width: parent.width
                height: visible ? banner.implicitHeight + 24 : 0
                radius: Theme.radiusSm
                color: Theme.tint(Theme.accentDanger, 0.1)
                border.width: 1
                border.color: Theme.tint(Theme.accentDanger, 0.3)
                Row {
                    id: banner
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 24)
                    spacing: Theme.spaceSm
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "circle-x"
                        size: 16
                        color: Theme.accentDanger
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, banner.parent.width - 48)
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        text: dialog.session.error
                        textSize: Theme.textSm
                        font.weight: Font.Bold
                        color: Theme.accentDanger
                    }
                }
            }
            Item { width: 1; height: dialog.session.error !== "" ? 20 : 0 }

            FieldLabel { text: "Email" }
            Item { width: 1; height: 8 }
            Input {
                id: emailField
                placeholderText: "you@example.com"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                Accessible.name: "Email"
                onAccepted: dialog.session.submit(emailField.text, passwordField.text)
            }
            Prompt {
                text: dialog.session.promptField === "email" ? dialog.session.prompt : ""
            }
            Item { width: 1; height: 18 }

            Item {
                width: parent.width
                height: passwordLabel.implicitHeight
                FieldLabel {
                    id: passwordLabel
                    text: "Password"
                }
                Link {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Forgot?"
                    onClicked: dialog.session.openForgotPassword()
                }
            }
            Item { width: 1; height: 8 }
            Input {
                id: passwordField
                placeholderText: "Min. 8 characters"
                echoMode: dialog.showPassword ? TextInput.Normal : TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                rightPadding: 46
                Accessible.name: "Password"
                Accessible.passwordEdit: !dialog.showPassword
                onAccepted: dialog.session.submit(emailField.text, passwordField.text)

                AppButton {
                    id: eye
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spaceSm
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    text: dialog.showPassword ? "Hide password" : "Show password"
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            name: dialog.showPassword ? "eye-off" : "eye"
                            size: 18
                            color: eye.hovered ? Theme.textPrimary : Theme.textSecondary
                        }
                    }
                    onClicked: dialog.showPassword = !dialog.showPassword
                }
            }
            Prompt {
                text: dialog.session.promptField === "password" ? dialog.session.prompt : ""
            }
            Item { width: 1; height: 24 }

            AppButton {
                id: submit
                width: parent.width
                enabled: !dialog.session.busy
                opacity: enabled ? 1 : 0.6
                text: dialog.session.busy ? "Signing in..." : "Sign In"
                topPadding: 13
                bottomPadding: 13
                contentItem: Item {
                    implicitHeight: submitLabel.implicitHeight
                    Row {
                        anchors.centerIn: parent
                        spacing: Theme.spaceSm
                        AppText {
                            id: submitLabel
                            anchors.verticalCenter: parent.verticalCenter
                            text: submit.text
                            textSize: Theme.textBase
                            font.weight: Font.Bold
                            color: Theme.textInverse
                            Accessible.ignored: true
                        }
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !dialog.session.busy
                            name: "arrow-right"
                            size: 17
                            color: Theme.textInverse
                        }
                    }
                }
                background: Rectangle {
                    radius: 12
                    color: submit.hovered && submit.enabled ? Theme.accentHover : Theme.accent
                }
                onClicked: dialog.session.submit(emailField.text, passwordField.text)
            }
            Item { width: 1; height: 24 }

            Item {
                width: parent.width
                height: orText.implicitHeight
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: orText.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    height: 1
                    color: Theme.border
                }
                AppText {
                    id: orText
                    anchors.centerIn: parent
                    text: "or"
                    font.capitalization: Font.AllUppercase
                    font.letterSpacing: 1.5
                    textSize: Theme.textXs
                    color: Theme.textMuted
                    Accessible.name: "OR"
                }
                Rectangle {
                    anchors.left: orText.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: 1
                    color: Theme.border
                }
            }
            Item { width: 1; height: 20 }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Don't have an account?"
                    textSize: 14
                    color: Theme.textSecondary
                }
                Link {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Create one"
                    font.pixelSize: 14
                    onClicked: dialog.session.openRegister()
                }
            }
        }
    }
}
