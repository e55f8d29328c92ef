"""The game's screenshots (-shot=FILE@FRAME, uncompressed TGA) as CI reads
them: what a frame shows, checked against the frame log line of that frame.
Shared by .ci/play and .ci/courses."""
import math
import re
from collections import Counter

# The hero's figure (tools/HeroFigure): unlit blue boxes filling its
# cylinder of radius 30 from its feet (the logged place) to 115 above them.
HERO_RADIUS, HERO_HEIGHT = 30, 115
# The figure covers a third of the box round its cylinder on the window; less
# than a tenth of that box in its blue: not drawn there.
HERO_SHARE = 0.1

FRAME_LINE = re.compile(r"^frame (\d+) hero (\S+) (\S+) (\S+) .*$", re.MULTILINE)
EYE = re.compile(r" eye (\S+) (\S+) (\S+) look (\S+) (\S+) (\S+) up (\S+) (\S+) (\S+) fov (\S+)")


class Picture:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        id_length, palette, kind = data[0], data[1], data[2]
        self.width, self.height = int.from_bytes(data[12:14], "little"), int.from_bytes(data[14:16], "little")
        bits, descriptor = data[16], data[17]
        if palette or kind != 2 or bits not in (24, 32):
            raise ValueError(f"{path}: not a true-colour TGA")
        self.step = bits // 8
        self.top_down = bool(descriptor & 0x20)
        start = 18 + id_length
        self.data = data[start:start + self.width * self.height * self.step]
        if len(self.data) != self.width * self.height * self.step:
            raise ValueError(f"{path}: cut short")

    def rgb(self, x, y):
        """The pixel at x, y counted from the top left."""
        row = y if self.top_down else self.height - 1 - y
        at = (row * self.width + x) * self.step
        b, g, r = self.data[at:at + 3]
        return r, g, b

    def colours(self):
        return Counter(bytes(self.data[i:i + 3]) for i in range(0, len(self.data), self.step))

    def count(self, left, top, right, bottom, test):
        """The pixels of the box (edges included, clipped) that pass the test."""
        n = 0
        for y in range(max(0, top), min(self.height - 1, bottom) + 1):
            for x in range(max(0, left), min(self.width - 1, right) + 1):
                n += test(*self.rgb(x, y))
        return n


def one_colour_share(picture):
    colours = picture.colours()
    return colours.most_common(1)[0][1] / (picture.width * picture.height)


def same_share(a, b):
    """The share of the pixels two pictures of one size have alike."""
    if (a.width, a.height) != (b.width, b.height):
        return 0.0
    alike = sum(a.data[i:i + 3] == b.data[j:j + 3]
                for i, j in zip(range(0, len(a.data), a.step), range(0, len(b.data), b.step)))
    return alike / (a.width * a.height)


# A level's loading picture (tools/LoadingMarks.h): 512 x 256 texels, its
# level's place in the game's table as that many of seven marks along its
# top in its lightest colour. The loading screen draws it 640 units wide and
# 320 high, from (H - 355) / 2 down a screen 640 units wide and H high.
MARK_LEFT, MARK_PITCH, MARK_WIDTH, MARK_TOP, MARK_HEIGHT, MARK_SLOTS = 176, 24, 16, 6, 12, 7


def light(r, g, b):
    return min(r, g, b) > 180


def place_marks(screen):
    """How many marks a loading screen's picture shows: the place of the
    level whose picture it is. A mark is read inside its edges (which the
    picture's filtering blends) and counts when most of it is light."""
    scale = screen.width / 512
    top = (screen.height - 355 * screen.width / 640) / 2
    marks = 0
    for k in range(MARK_SLOTS):
        left = MARK_LEFT + k * MARK_PITCH
        box = (int((left + 2) * scale), int(top + (MARK_TOP + 2) * scale),
               int((left + MARK_WIDTH - 2) * scale) - 1, int(top + (MARK_TOP + MARK_HEIGHT - 2) * scale) - 1)
        area = (box[2] - box[0] + 1) * (box[3] - box[1] + 1)
        marks += screen.count(*box, light) * 2 > area
    return marks


def hero_blue(r, g, b):
    return b - max(r, g) > 100


def project(point, eye, look, up, fov, width, height):
    """Where the view of the frame log puts a world point: window x, y from
    the top left, or None behind the eye (gluLookAt and gluPerspective with
    the vertical fov, the window's aspect)."""
    def sub(a, b): return [a[i] - b[i] for i in range(3)]
    def dot(a, b): return sum(a[i] * b[i] for i in range(3))
    def cross(a, b): return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
    def unit(a):
        n = math.sqrt(dot(a, a))
        return [c / n for c in a]
    forward = unit(look)
    side = unit(cross(forward, up))
    upward = cross(side, forward)
    d = sub(point, eye)
    depth = dot(d, forward)
    if depth <= 1:
        return None
    t = math.tan(math.radians(fov) / 2)
    nx = dot(d, side) / (depth * t * width / height)
    ny = dot(d, upward) / (depth * t)
    return (nx + 1) / 2 * width, (1 - ny) / 2 * height


def frame_lines(log):
    """Each frame's log line by its number."""
    return {int(m.group(1)): m.group(0) for m in FRAME_LINE.finditer(log)}


def hero_box(line, width, height):
    """The window box the frame's camera puts the hero's cylinder in, or a
    text saying why there is none."""
    hero = FRAME_LINE.match(line)
    eye = EYE.search(line)
    if not eye:
        return "the frame log names no view"
    v = [float(x) for x in eye.groups()]
    feet = [float(hero.group(i)) for i in (2, 3, 4)]
    corners = []
    for dx in (-HERO_RADIUS, HERO_RADIUS):
        for dy in (-HERO_RADIUS, HERO_RADIUS):
            for dz in (0, HERO_HEIGHT):
                at = project([feet[0] + dx, feet[1] + dy, feet[2] + dz], v[0:3], v[3:6], v[6:9], v[9], width, height)
                if at is None:
                    return "the hero is behind the camera"
                corners.append(at)
    xs, ys = [c[0] for c in corners], [c[1] for c in corners]
    box = (int(min(xs)) - 4, int(min(ys)) - 4, int(max(xs)) + 4, int(max(ys)) + 4)
    if box[2] < 0 or box[3] < 0 or box[0] >= width or box[1] >= height:
        return f"the camera puts the hero outside the window ({box})"
    return box


def scene_faults(picture, line, loading_screens):
    """What is wrong with a frame that should show the level and the hero:
    one colour, a loading screen, or no hero figure where the camera puts it."""
    share = one_colour_share(picture)
    if share > 0.98:
        return [f"{share:.0%} of it is one colour"]
    for name, screen in loading_screens:
        alike = same_share(picture, screen)
        if alike > 0.5:
            return [f"{alike:.0%} of it is the loading screen {name}"]
    box = hero_box(line, picture.width, picture.height)
    if isinstance(box, str):
        return [box]
    blue = picture.count(*box, hero_blue)
    least = int(HERO_SHARE * (box[2] - box[0] + 1) * (box[3] - box[1] + 1))
    if blue < least:
        return [f"{blue} pixels of the hero's blue in {box}, where the camera puts the hero; {least} at least"]
    return []


# The HUD's overlay is 640 x 480, stretched over the window.
def overlay_count(picture, left, top, right, bottom, test):
    sx, sy = picture.width / 640, picture.height / 480
    return picture.count(int(left * sx), int(top * sy), int(right * sx), int(bottom * sy), test)


def race_fill(r, g, b):
    """The side boxes' dark slate fill, blended over whatever lies behind."""
    return r < 110 and 100 <= b <= 185 and b - r > 40


def race_rim(r, g, b):
    """The middle box's yellow rim."""
    return r > 190 and g > 170 and r - b > 70


def white(r, g, b):
    return min(r, g, b) > 200 and max(r, g, b) - min(r, g, b) < 25


# The race's boxes (game/levelactors/BonusBieg): the middle one's rim, and
# the inside of the right and left ones, with the pixels each shows (3124,
# 5102 and 5193 of them in the snow race, the rest its texts).
RACE_PARTS = [("the middle box's rim", (224, 12, 404, 84), race_rim, 1500),
              ("the right box", (454, 30, 618, 64), race_fill, 2800),
              ("the left box", (18, 68, 182, 102), race_fill, 2800)]
# The snowman's task's countdown (zib2's story HUD), white over the sky, and
# its crystal counter's number below it.
COUNTDOWN = (470, 95, 600, 125)
COUNTER = (470, 130, 530, 160)
# The story's lower cinema band, in (overlay y 388 to 480), black: its two
# ends, clear of the writer's lines between them.
BAND_ENDS = [(0, 392, 40, 476), (600, 392, 639, 476)]


def race_parts(picture):
    for name, box, test, shown in RACE_PARTS:
        yield name, overlay_count(picture, *box, test), shown


def race_shown(picture):
    missing = [f"{name} ({n} of {shown} pixels)" for name, n, shown in race_parts(picture) if n < shown]
    return f"the race's boxes are not all shown: {', '.join(missing)}" if missing else None


def race_gone(picture):
    left = [f"{name} ({n} pixels)" for name, n, shown in race_parts(picture) if n >= shown // 10]
    return f"the race's boxes still show: {', '.join(left)}" if left else None


def countdown_shown(picture):
    n = overlay_count(picture, *COUNTDOWN, white)
    return None if n >= 60 else f"no countdown: {n} white pixels where it shows, 60 at least"


def countdown_gone(picture):
    n = overlay_count(picture, *COUNTDOWN, white)
    return None if n < 10 else f"a countdown: {n} white pixels where it shows"


def counter_gone(picture):
    n = overlay_count(picture, *COUNTER, white)
    return None if n < 10 else f"a crystal counter: {n} white pixels where it shows"


def black(r, g, b):
    return max(r, g, b) < 12


def band_share(picture):
    """The share of the band's ends that is black."""
    return sum(overlay_count(picture, *box, black) for box in BAND_ENDS) / \
        sum(overlay_count(picture, *box, lambda r, g, b: True) for box in BAND_ENDS)


def band_shown(picture):
    share = band_share(picture)
    return None if share > 0.9 else f"no lower band: {share:.0%} of its ends black"


def band_gone(picture):
    share = band_share(picture)
    return None if share < 0.5 else f"the lower band shows: {share:.0%} of its ends black"


OVERLAY_CHECKS = {"race": race_shown, "no-race": race_gone, "countdown": countdown_shown,
                  "no-countdown": countdown_gone, "no-counter": counter_gone, "band": band_shown,
                  "no-band": band_gone}


# The lake's boat race (game/levelactors/Motorowki): the clock's yellow rim in
# the middle, the place's box on the right and the lap's box on the left
# (2807, 5776 and 6636 pixels of them over the lake's sky), and the ball
# game's score box (game/levelactors/Baseball) with the shooting counter's
# box beside it in the arena (9755 and 6011). The white-rimmed boxes are grey
# over a grey sky.
def box_fill(r, g, b):
    return max(r, g, b) - min(r, g, b) <= 8 and 60 <= r <= 90


BOAT_RACE_PARTS = [("the clock's rim", (240, 15, 400, 90), race_rim, 1400),
                   ("the place's box", (435, 22, 605, 72), box_fill, 2800),
                   ("the lap's box", (35, 60, 205, 110), box_fill, 2800)]
SCORE_PARTS = [("the score box", (213, 6, 393, 78), box_fill, 4800)]
ARENA_BOXES = SCORE_PARTS + [("the counter's box", (410, 22, 589, 71), box_fill, 3000)]


def parts_shown(picture, parts, what):
    missing = [f"{name} ({n} of {shown} pixels)" for name, box, test, shown in parts
               if (n := overlay_count(picture, *box, test)) < shown]
    return f"{what} not all shown: {', '.join(missing)}" if missing else None


def parts_gone(picture, parts, what):
    left = [f"{name} ({n} pixels)" for name, box, test, shown in parts
            if (n := overlay_count(picture, *box, test)) >= shown // 10]
    return f"{what} still show: {', '.join(left)}" if left else None


OVERLAY_CHECKS.update({
    "boat-race": lambda picture: parts_shown(picture, BOAT_RACE_PARTS, "the boat race's boxes are"),
    "no-boat-race": lambda picture: parts_gone(picture, BOAT_RACE_PARTS, "the boat race's boxes"),
    "score": lambda picture: parts_shown(picture, SCORE_PARTS, "the ball game's score box is"),
    "no-score": lambda picture: parts_gone(picture, ARENA_BOXES, "the arena's boxes"),
})


# The hero's energy bar (the HUD's energy item, held on the screen by the
# show-all key): its green fill, at full energy half of this box.
ENERGY_BAR = (60, 26, 196, 46)


def energy_green(r, g, b):
    return g > 150 and g - r > 60 and g - b > 60


def energy_bar_fault(picture):
    left, top, right, bottom = ENERGY_BAR
    sx, sy = picture.width / 640, picture.height / 480
    area = (int(right * sx) - int(left * sx) + 1) * (int(bottom * sy) - int(top * sy) + 1)
    n = overlay_count(picture, *ENERGY_BAR, energy_green)
    return None if n >= area // 4 else f"no energy bar on the HUD: {n} green pixels where it shows, {area // 4} at least"


def ground_fault(picture):
    """A level drawn shows its ground below the sky: with it missing the
    lower third of the picture shows the colours of the upper third (the sky
    or the clear colour). The HUD's counters on the left fifth and the
    cinema bars' black count for neither."""
    def band(top, bottom):
        return [c for y in range(top, bottom, 4) for x in range(picture.width // 5, picture.width, 4)
                if (c := picture.rgb(x, y)) != (0, 0, 0)]
    sky = set(band(0, picture.height // 3))
    low = band(picture.height * 2 // 3, picture.height)
    share = sum(c in sky for c in low) / max(1, len(low))
    return None if share < 0.5 else f"no ground drawn: {share:.0%} of its lower third is in its upper third's colours"
