#pragma once
// Sections, keys and defaults of the application profile, in one place.

#include <cstdint>

namespace tabrel {

/// A colour as 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23.
using COLORREF = std::uint32_t;

constexpr COLORREF MakeColor(unsigned red, unsigned green, unsigned blue)
{
    return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}

namespace profile {

inline constexpr char kOption[] = "Option";
inline constexpr char kLeftAuto[] = "LeftAuto";        // 1: left double-click looks up at once
inline constexpr char kLeftManual[] = "LeftManual";    // check box state only
inline constexpr char kRightAuto[] = "RightAuto";      // check box state only
inline constexpr char kRightManual[] = "RightManual";  // 1: right double-click asks first
inline constexpr char kTextDir[] = "TextDir";
inline constexpr char kBaseForms[] = "BaseForms";  // 0: no base-form entries before the results
inline constexpr int kDefaultLeftAuto = 1;
inline constexpr int kDefaultBaseForms = 1;
inline constexpr int kDefaultLeftManual = 0;
inline constexpr int kDefaultRightAuto = 0;
inline constexpr int kDefaultRightManual = 1;
inline constexpr char kNotebook[] = "Notebook";          // 0: look-ups are not recorded in the notebook
inline constexpr char kDicPaneLookUp[] = "DicPaneLookUp";  // 0: a double-click in the dictionary pane does nothing
inline constexpr char kMarkWords[] = "MarkWords";        // 0: words of the notebook are not underlined
inline constexpr int kDefaultNotebook = 1;
inline constexpr int kDefaultDicPaneLookUp = 1;
inline constexpr int kDefaultMarkWords = 1;

inline constexpr char kIndex[] = "Index";
inline constexpr char kDir[] = "Dir";  // index directory, joined to file names as it stands

inline constexpr char kColor[] = "Color";
inline constexpr char kBkColor[] = "BkColor";
inline constexpr char kTxtColor[] = "TxtColor";
inline constexpr char kHlTxtColor[] = "HlTxtColor";  // background of highlighted segments
inline constexpr char kHlBkColor[] = "HlBkColor";    // characters of highlighted segments
inline constexpr COLORREF kDefaultBkColor = MakeColor(255, 255, 255);
inline constexpr COLORREF kDefaultTxtColor = MakeColor(0, 0, 0);
// Highlighted stretches without the keys: navy characters on light yellow.
inline constexpr COLORREF kDefaultHighlightBack = MakeColor(255, 235, 179);  // 11791615
inline constexpr COLORREF kDefaultHighlightText = MakeColor(0, 0, 128);      // 8388608

inline constexpr char kFont[] = "Font";
inline constexpr char kDisplayPrefix[] = "Display";  // font a pane starts with
inline constexpr char kDispPrefix[] = "Disp";        // font of the font command
inline constexpr char kDefaultFontString[] = "-13 0 0 0 400 0 0 0 128 1 2 1 1 0 0 0";
inline constexpr char kDefaultFontFace[] = "FixedSys";

inline constexpr char kUnSupported[] = "UnSupported";
inline constexpr char k32bitGDI[] = "32bitGDI";  // no longer read: no value lowers the coordinate limit
inline constexpr int kDefault32bitGDI = 0;

inline constexpr char kFileID[] = "FileID";  // key: file number in decimal; value: dictionary file path

// The layout kept between runs, written when the main window closes (the
// pane fonts when one is chosen).
inline constexpr char kWindow[] = "Window";
inline constexpr char kWidth[] = "Width";    // main window size when not maximised, in pixels
inline constexpr char kHeight[] = "Height";
inline constexpr char kMaximized[] = "Maximized";        // 1: the main window is maximised
inline constexpr char kDocMaximized[] = "DocMaximized";  // 1: the first document window is maximised
inline constexpr char kTextPaneShare[] = "TextPaneShare";  // text pane's part of a window's width, in 1/10000
inline constexpr int kTextPaneShareScale = 10000;
inline constexpr char kTextPanePrefix[] = "TextPane";  // font the text pane was last given
inline constexpr char kDicPanePrefix[] = "DicPane";    // font the dictionary pane was last given

// Pronunciation, in section "Option".
inline constexpr char kSpeak[] = "Speak";            // 1: every pick is spoken once its results are shown
inline constexpr char kVoice[] = "Voice";            // "en-us" or "en-gb"
inline constexpr char kSpeechRate[] = "SpeechRate";  // words per minute
inline constexpr int kDefaultSpeak = 0;
inline constexpr char kDefaultVoice[] = "en-us";

}  // namespace profile
}  // namespace tabrel
