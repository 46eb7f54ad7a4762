import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls

// A question above the whole window: title, a sentence with one emphasised part, "Cancel"
// and a danger button. A press on the backdrop closes it; nothing reaches what is behind.
Popup {
    id: dialog
    property string title
    property string before
    property string emphasis
    property string after
    property string confirmText
    property bool blurBackdrop: false
    property int panelRadius: Theme.radiusLg
    property int buttonRadius: 10
    signal confirmed

    readonly property string sentence: before + emphasis + after

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width * 0.9 : 380, 380)
    padding: Theme.spaceLg
    modal: true
    dim: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape

    Overlay.modal: Item {
        // The page behind, drawn small and scaled up: a soft blur without extra modules.
        ShaderEffectSource {
            anchors.fill: parent
            visible: dialog.blurBackdrop
            sourceItem: dialog.blurBackdrop && dialog.parent ? dialog.parent.parent.children[0] : null
            textureSize.width: Math.max(1, width / 6)
            textureSize.height: Math.max(1, height / 6)
            smooth: true
            live: false
        }
        Rectangle {
            anchors.fill: parent
            color: Theme.scrim
        }
    }

    background: Rectangle {
        color: Theme.bgSecondary
        border.color: Theme.border
        radius: dialog.panelRadius
    }

    contentItem: Column {
        spacing: 0
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title

        AppText {
            width: parent.width
            text: dialog.title
            textSize: 16
            font.weight: Font.Bold
        }
        Item { width: 1; height: 8 }
        AppText {
            width: parent.width
            wrapMode: Text.Wrap
            textSize: Theme.textSm
            lineHeight: 1.5
            color: Theme.textSecondary
            textFormat: Text.StyledText
            text: dialog.escaped(dialog.before) + "<span style=\"color:" + Theme.textPrimary + "; font-weight:600\">"
                  + dialog.escaped(dialog.emphasis) + "</span>" + dialog.escaped(dialog.after)
            Accessible.name: dialog.sentence
        }
        Item { width: 1; height: 20 }
        Row {
            anchors.right: parent.right
            spacing: Theme.spaceSm
            AppButton {
                text: "Cancel"
                padding: Theme.spaceSm
                leftPadding: 20
                rightPadding: 20
                font.pixelSize: Theme.textSm
                font.weight: Font.DemiBold
                contentItem: AppText {
                    text: "Cancel"
                    textSize: Theme.textSm
                    font.weight: Font.DemiBold
                    color: Theme.textSecondary
                    Accessible.ignored: true
                }
                background: Rectangle {
                    color: Theme.bgTertiary
                    border.color: Theme.border
                    radius: dialog.buttonRadius
                }
                onClicked: dialog.close()
            }
            AppButton {
                text: dialog.confirmText
                padding: Theme.spaceSm
                leftPadding: 20
                rightPadding: 20
                contentItem: AppText {
                    text: dialog.confirmText
                    textSize: Theme.textSm
                    font.weight: Font.DemiBold
                    color: Theme.textOnAccent
                    Accessible.ignored: true
                }
                background: Rectangle {
                    color: Theme.accentDanger
                    radius: dialog.buttonRadius
                }
                onClicked: dialog.confirm()
            }
        }
    }

    function confirm() {
        close()
        confirmed()
    }

    // Names are the learner's own text: shown as text, never as markup.
    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
}
