# Two level meters on one map, at different levels, for the console's picture mode:
#   spcpp --png meters.png --size 131 57 examples/meters.spc
# The map I91X17 holds two horizontal meters of 30 segments: the red byte numbers the segments, the
# blue byte tells the meters apart. Each widget has a line of its own, keyed to its meter.

panel = ZQ_Wid_Pic -w 131 -h 57 -res gmm -win $window

# The lower meter at 0.9, red from 80 % of the range on. Its widget shows the whole map, the upper
# meter's segments still unpainted...
lower = ZQ_Wid_Pal_Line
meterB = ZQ_Wid_Pal -l 20 -t 20 -w 91 -h 17 -res i91x17 -ln $lower -ch r -cg 1 -mn 0 -mx 29 -rl 0.8
ZQ_Wid_Pal $meterB -bg 0xFF202020 -fg 0xFF00FF00 -rg 0xFFFF2000 -win $window
ZQ_Wid_Pal $meterB -level 0.9

# ... so the upper meter's widget, attached later, covers the map's top half alone: at 0.55,
# segments 0 ... 15 lit and 16 half lit.
upper = ZQ_Wid_Pal_Line
meterA = ZQ_Wid_Pal -l 20 -t 20 -w 91 -h 9 -res i91x17 -ln $upper -ch r -cg 0 -mn 0 -mx 29 -rl 0.8
ZQ_Wid_Pal $meterA -bg 0xFF202020 -fg 0xFF00FF00 -rg 0xFFFF2000 -win $window
ZQ_Wid_Pal $meterA -level 0.55
