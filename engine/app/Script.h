#pragma once
// Scripts that drive the game from outside, one command a line:
//   wait MS                          let MS milliseconds of game time pass
//   waitnet MS                       let frames run, in real time, until no network request is
//                                    on its way (for a few frames in a row) or MS real
//                                    milliseconds have passed: answers come in real time
//   tap X Y                          a touch that begins and ends at (X, Y) in content points
//   drag X1 Y1 X2 Y2 MS              a touch from (X1, Y1) to (X2, Y2) moving over MS milliseconds
//   key NAME                         a key pressed and released ("back" is the back key)
//   touch PHASE ID X Y               one phase (began, moved, ended, cancelled) of touch ID at
//                                    (X, Y): several fingers at once, for pinches; takes no frame
//   tilt GX GY [GZ]                  an accelerometer reading, gravity in g (GZ -1 when absent)
//   orientation NAME                 the device turns: portrait, portraitUpsideDown,
//                                    landscapeLeft, landscapeRight, faceUp or faceDown
//   suspend | resume                 the application goes to the background and comes back
//   devicetoken TOKEN                the platform hands over the device's push token
//   push TEXT                        a push arrives with TEXT (the rest of the line) as its alert
//   screenshot FILE                  a PNG of the current frame
//   quit                             the application exits
// Blank lines and lines starting with # are skipped. A malformed line gives one WARNING and is
// skipped; the rest of the script still runs. A script file that is missing, cannot be read or
// holds no command at all is an error: the run would otherwise do nothing and look like success.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ScriptCommand {
    enum class Kind {
        Wait,
        WaitNet,
        Tap,
        Drag,
        Key,
        Suspend,
        Resume,
        Screenshot,
        Quit,
        Touch,
        Tilt,
        Orientation,
        DeviceToken,
        Push
    };
    Kind kind = Kind::Wait;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double z = -1;    // tilt: gravity along z (x1, y1 hold x and y)
    int touchId = 0;  // touch: the finger; text holds the phase
    double ms = 0;
    std::string text;  // key name, screenshot file, touch phase, orientation, token or push text
    int line = 0;
};

struct ScriptLoad;

struct Script {
    std::vector<ScriptCommand> commands;

    // Parses the text; malformed lines are warned about and left out.
    static Script parse(std::string_view text);
    // Reads and parses a file. No script, but the reason, when the file is missing, cannot be read
    // or holds no command.
    static ScriptLoad load(const std::string& path);
};

struct ScriptLoad {
    std::optional<Script> script;
    std::string error;  // why there is none, naming the file
};

}  // namespace engine
