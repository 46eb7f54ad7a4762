pragma Singleton
import QtQuick
import Mirvo.Shared

// The design tokens of both pages. Screens use these names, never literals.
QtObject {
    readonly property color bgPrimary: "#0A0C12"
    readonly property color bgSecondary: "#12161E"
    readonly property color bgTertiary: "#1C2028"
    readonly property color bgHover: "#252A33"
    readonly property color bgActive: "#2D333B"
    readonly property color bgCard: "#12161E"
    readonly property color bgOverlay: Qt.rgba(10 / 255, 12 / 255, 18 / 255, 0.92)
    readonly property color textPrimary: "#F0F6FC"
    readonly property color textSecondary: "#8B949E"
    readonly property color textMuted: "#484F58"
    readonly property color accent: "#58A6FF"
    readonly property color accentHover: "#79C0FF"
    readonly property color accentSuccess: "#3FB950"
    readonly property color accentWarning: "#D29922"
    readonly property color accentDanger: "#F85149"
    readonly property color border: Qt.rgba(1, 1, 1, 0.06)
    readonly property color borderLight: Qt.rgba(1, 1, 1, 0.1)
    readonly property color selection: "#3358a6ff" // #58a6ff33 as ARGB
    readonly property color error: "#ef4444"
    readonly property color selectionSoft: "#2658a6ff"
    // Text and marks on a filled accent or danger surface, and dark text on a bright pill.
    readonly property color textOnAccent: "white"
    readonly property color textInverse: "black"
    readonly property color textBright: "white"
    readonly property color knob: "white"
    // White washes laid over the dark surfaces, faintest first.
    readonly property color washFaint: Qt.rgba(1, 1, 1, 0.02)
    readonly property color washLow: Qt.rgba(1, 1, 1, 0.03)
    readonly property color wash: Qt.rgba(1, 1, 1, 0.04)
    readonly property color washMid: Qt.rgba(1, 1, 1, 0.05)
    readonly property color washHigh: Qt.rgba(1, 1, 1, 0.06)
    readonly property color washStrong: Qt.rgba(1, 1, 1, 0.15)
    readonly property color ring: Qt.rgba(1, 1, 1, 0.4)
    readonly property color scrollThumb: "#14ffffff"
    readonly property color scrollThumbHover: "#24ffffff"
    // Backdrops behind dialogs and drop-downs, lightest first.
    readonly property color scrimLight: Qt.rgba(0, 0, 0, 0.5)
    readonly property color scrim: Qt.rgba(0, 0, 0, 0.6)
    readonly property color scrimHeavy: Qt.rgba(0, 0, 0, 0.7)
    // A word's learning state in the word table.
    readonly property color learnedTint: Qt.rgba(52 / 255, 211 / 255, 153 / 255, 0.15)
    readonly property color progressTint: Qt.rgba(251 / 255, 191 / 255, 36 / 255, 0.15)

    readonly property int radiusSm: 10
    readonly property int radiusMd: 14
    readonly property int radiusLg: 20
    readonly property int radiusXl: 28
    readonly property int radiusPill: 100

    readonly property int textXs: 12
    readonly property int textSm: 13
    readonly property int textBase: 15
    readonly property int textLg: 17
    readonly property int textXl: 22
    readonly property int text2xl: 28

    readonly property int spaceXs: 4
    readonly property int spaceSm: 8
    readonly property int spaceMd: 16
    readonly property int spaceLg: 24
    readonly property int spaceXl: 32

    // The interface family, following app_font.
    readonly property string fontFamily: AppFonts.current
    readonly property string fontMono: "monospace"

    // --transition: .2s cubic-bezier(.4, 0, .2, 1)
    readonly property int transitionMs: 200
    readonly property var transitionCurve: [0.4, 0, 0.2, 1, 1, 1]

    // A colour at the given opacity, for the tints screens lay over the surfaces.
    function tint(color, alpha) {
        const c = Qt.lighter(color, 1.0) // a colour object also for a name such as "white"
        return Qt.rgba(c.r, c.g, c.b, alpha)
    }

    // The colour a screen names by role: "accent", "success", "warning" or "danger".
    function tone(name) {
        return name === "success" ? accentSuccess
             : name === "warning" ? accentWarning
             : name === "danger" ? accentDanger
             : accent
    }
}
