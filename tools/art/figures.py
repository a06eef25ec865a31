"""The walking figures: the archer (player.png) and the castle guard (enemy.png).

Both are 14 x 30 frames facing right. A figure is put together from a head, a torso, two arms and
two legs whose places change per frame, and then outlined in ink.
"""
from pix import Canvas, PAL, strip

W, H = 14, 30

ARCHER_HEAD = [
    "...hhhh.",
    "..hLLhhh",
    ".hLhhhhh",
    "Hhhhhfss",
    "HHhhfsEs",
    ".Hhhssss",
    "..Hhfsm.",
    "...Hhs..",
]
ARCHER_HEAD_BACK = [
    "..hhhh..",
    ".hLLhhh.",
    "hLhhhhhh",
    "hhhhhhhH",
    "hhhhhhhH",
    "Hhhhhhh.",
    ".Hhhhh..",
    "..HHh...",
]
GUARD_HEAD = [
    "...SSs..",
    "..Ssssr.",
    ".Sssssrr",
    "bbbbbbbb",
    ".fkkkEk.",
    ".fkkkkkk",
    "..fhhhm.",
    "..ffhh..",
]

ARCHER_KEY = {
    "h": PAL["hd1"],
    "L": PAL["hd3"],
    "H": PAL["hd0"],
    "s": PAL["sk1"],
    "f": PAL["sk0"],
    "E": PAL["ink"],
    "m": PAL["sk0"],
}
GUARD_KEY = {
    "s": PAL["sl2"],
    "S": PAL["sl3"],
    "r": PAL["sl1"],
    "b": PAL["sl0"],
    "h": PAL["le1"],
    "k": PAL["sk1"],
    "f": PAL["sk0"],
    "E": PAL["ink"],
    "m": PAL["sk0"],
}


class Look:
    """Colours and head of one kind of figure."""

    def __init__(self, head, head_back, key, tunic, tunic_dark, tunic_light, sleeve, belt, legs,
                 legs_dark, boots, emblem=None):
        self.head, self.head_back, self.key = head, head_back, key
        self.tunic, self.tunic_dark, self.tunic_light = tunic, tunic_dark, tunic_light
        self.sleeve, self.belt, self.legs, self.legs_dark, self.boots = (sleeve, belt, legs,
                                                                        legs_dark, boots)
        self.emblem = emblem


ARCHER = Look(ARCHER_HEAD, ARCHER_HEAD_BACK, ARCHER_KEY, "hd1", "hd0", "hd2", "hd1", "le0", "le1",
              "le0", "le0")
GUARD = Look(GUARD_HEAD, GUARD_HEAD, GUARD_KEY, "rd1", "rd0", "rd2", "sl1", "le0", "cl1", "cl0",
             "le0", emblem="go2")


def _leg(c, hip_x, foot_x, foot_y, colour, boot, knee=None):
    """A two-pixel leg from the hip (row 20) to the foot, with a boot and a toe pointing right."""
    pts = [(hip_x, 20)]
    if knee is not None:
        pts.append(knee)
    pts.append((foot_x, foot_y))
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        steps = max(1, abs(y1 - y0), abs(x1 - x0))
        for k in range(steps + 1):
            x = round(x0 + (x1 - x0) * k / steps)
            y = round(y0 + (y1 - y0) * k / steps)
            c.rect(x, y, 2, 1, colour)
    c.rect(foot_x, foot_y - 1, 2, 2, boot)
    c.px(foot_x + 2, foot_y, boot)


def _torso(c, look, x, y, back_view=False):
    t, td, tl = look.tunic, look.tunic_dark, look.tunic_light
    c.rect(x, y, 6, 10, t)
    c.rect(x, y, 1, 10, td)  # shade away from the light
    c.rect(x + 1, y, 4, 1, tl)
    c.px(x + 1, y + 1, tl)
    if look is ARCHER and not back_view:
        # quiver strap across the chest
        for k in range(6):
            c.px(x + 5 - k, y + 1 + k, "le1")
    if look is ARCHER:
        c.rect(x - 1, y + 1, 1, 5, "le1")  # quiver on the back
        c.px(x - 1, y, "wd3")
        c.px(x - 2, y - 1, "wd3")
    if look.emblem and not back_view:
        c.rect(x + 2, y + 2, 2, 4, look.emblem)
        c.rect(x + 1, y + 3, 4, 1, look.emblem)
    c.rect(x, y + 7, 6, 1, look.belt)
    if not back_view:
        c.px(x + 4, y + 7, "go2")
    c.rect(x, y + 8, 6, 2, t)
    c.rect(x, y + 8, 1, 2, td)


def _arm(c, look, sx, sy, hx, hy, colour=None):
    """An arm from the shoulder (sx, sy) to the hand (hx, hy)."""
    colour = colour or look.sleeve
    c.line(sx, sy, hx, hy - 1, colour)
    c.px(hx, hy, "sk1")


def figure(look, bob=0, back=(0, 0, 28), front=(0, 0, 28), back_hand=(4, 17), front_hand=(9, 17),
           back_knee=None, front_knee=None, head_dx=0, head_dy=0, body_dy=0, climbing=False):
    """One frame. back/front are (hip_dx, foot_x, foot_y) of the far and near leg."""
    c = Canvas(W, H)
    by = 10 + bob + body_dy
    # far limbs first, darker
    _leg(c, 5 + back[0], back[1], back[2] + body_dy // 2, look.legs_dark, "ink2", back_knee)
    if not climbing:
        _arm(c, look, 4, by + 1, back_hand[0], back_hand[1] + bob + body_dy, look.tunic_dark)
    _torso(c, look, 4, by, back_view=climbing)
    _leg(c, 7 + front[0], front[1], front[2] + body_dy // 2, look.legs, look.boots, front_knee)
    head = look.head_back if climbing else look.head
    c.stamp(head, 3 + head_dx, 2 + bob + body_dy + head_dy, look.key)
    if climbing:
        # seen from behind, both arms reach up past the hood to the rungs
        _arm(c, look, 4, by + 1, back_hand[0], back_hand[1] + bob, look.tunic_light)
        _arm(c, look, 9, by + 1, front_hand[0], front_hand[1] + bob, look.tunic_light)
    else:
        _arm(c, look, 9, by + 1, front_hand[0], front_hand[1] + bob + body_dy)
    c.outline("ink")
    return c


def walk_frames(look):
    return [
        figure(look, 0, back=(0, 2, 28), front=(0, 10, 28), back_hand=(8, 17), front_hand=(6, 17)),
        figure(look, -1, back=(0, 6, 26), front=(0, 7, 28), back_hand=(6, 17), front_hand=(9, 17),
               back_knee=(7, 24)),
        figure(look, 0, back=(0, 10, 28), front=(0, 3, 28), back_hand=(4, 17), front_hand=(11, 16)),
        figure(look, -1, back=(0, 6, 28), front=(0, 7, 26), back_hand=(6, 17), front_hand=(9, 17),
               front_knee=(9, 24)),
    ]


def idle_frames(look):
    # slow breathing: the body sinks by a pixel and rises again
    return [
        figure(look, 0, back=(0, 4, 28), front=(0, 8, 28)),
        figure(look, 0, back=(0, 4, 28), front=(0, 8, 28), head_dy=1),
        figure(look, 1, back=(0, 4, 28), front=(0, 8, 28), head_dy=0),
        figure(look, 0, back=(0, 4, 28), front=(0, 8, 28), head_dy=1),
    ]


def climb_frames(look):
    # seen from behind, hands reaching up in turn
    return [
        figure(look, 0, back=(0, 4, 26), front=(0, 8, 28), back_hand=(2, 2), front_hand=(11, 8),
               climbing=True),
        figure(look, -1, back=(0, 4, 27), front=(0, 8, 27), back_hand=(2, 5), front_hand=(11, 5),
               climbing=True),
        figure(look, 0, back=(0, 4, 28), front=(0, 8, 26), back_hand=(2, 8), front_hand=(11, 2),
               climbing=True),
        figure(look, -1, back=(0, 4, 27), front=(0, 8, 27), back_hand=(2, 5), front_hand=(11, 5),
               climbing=True),
    ]


SIT = [
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "...hhhh.......",
    "..hLLhhh......",
    ".hLhhhhh......",
    ".hhhhfss......",
    ".Hhhfs-s......",
    "..Hhssss......",
    "...Hhsm.......",
    "..tTTTTt......",
    "..tTTTTTs.....",
    "..tTTTTT......",
    "..tTTTTT......",
    "..BBBBBB..K...",
    "..tTTTTPPPK...",
    "...PPPPPPPKK..",
    "..............",
    "..............",
    "..............",
]
LIE = [
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    "..............",
    ".........pp...",
    ".hhh....pPPp..",
    "hLhhsTTTPP.pK.",
    "hhhs-TTTBP..KK",
    "......sTTp....",
    "..............",
]
DIE_KEY = dict(ARCHER_KEY)
DIE_KEY.update({"T": PAL["hd1"], "t": PAL["hd0"], "B": PAL["le0"], "P": PAL["le1"],
                "p": PAL["le0"], "K": PAL["le0"], "-": PAL["ink"]})


def die_frames():
    hurt = figure(ARCHER, 0, back=(0, 3, 28), front=(0, 8, 28), back_hand=(2, 12),
                  front_hand=(12, 12), head_dx=-1, head_dy=0)
    buckle = figure(ARCHER, 0, back=(0, 3, 28), front=(0, 9, 28), back_hand=(3, 16),
                    front_hand=(10, 15), back_knee=(6, 25), front_knee=(10, 24), head_dx=-1,
                    body_dy=4)
    kneel = figure(ARCHER, 0, back=(0, 3, 28), front=(0, 10, 28), back_hand=(3, 17),
                   front_hand=(10, 18), back_knee=(3, 27), front_knee=(10, 25), head_dx=-1,
                   body_dy=8)
    sit = Canvas(W, H)
    sit.stamp(SIT, 0, 0, DIE_KEY)
    sit.outline("ink")
    lie = Canvas(W, H)
    lie.stamp(LIE, 0, 0, DIE_KEY)
    lie.outline("ink")
    return [hurt, buckle, kneel, sit, lie]


def player_sheet():
    frames = walk_frames(ARCHER) + idle_frames(ARCHER) + climb_frames(ARCHER) + die_frames()
    assert len(frames) == 17
    return strip(frames)


def enemy_sheet():
    frames = walk_frames(GUARD) + idle_frames(GUARD)
    return strip(frames)
