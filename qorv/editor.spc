# The product's editor as its application builds it (200 x 236, the filter on, the cutoff knob at
# 1500 knob units, 130 Hz), for the console's picture mode:
#   spcpp --png editor.png --size 200 236 qorv/editor.spc
# A word of the command language ends at a space, so the labels' spaces are no-break spaces.

# The background first, since the window does not clear what nothing covers; then the outer frame,
# the logo and the title.
bgnd = ZQ_Wid_Pic -w 200 -h 236 -l 0 -t 0 -res bgnd
frameTopLeft = ZQ_Wid_Pic -w 10 -h 10 -l 0 -t 0 -res alt
frameTop = ZQ_Wid_Pic -w 180 -h 10 -l 10 -t 0 -res amt
frameTopRight = ZQ_Wid_Pic -w 10 -h 10 -l 190 -t 0 -res art
frameLeft = ZQ_Wid_Pic -w 10 -h 216 -l 0 -t 10 -res alm
frameRight = ZQ_Wid_Pic -w 10 -h 216 -l 190 -t 10 -res arm
frameBottomLeft = ZQ_Wid_Pic -w 10 -h 10 -l 0 -t 226 -res alb
frameBottom = ZQ_Wid_Pic -w 180 -h 10 -l 10 -t 226 -res amb
frameBottomRight = ZQ_Wid_Pic -w 10 -h 10 -l 190 -t 226 -res arb
logo = ZQ_Wid_Pic -l 20 -t 8 -res webmark
title = ZQ_Wid_Text -l 10 -t 35 -h 20 -w 180 -text 1-st order high-pass -font Tahoma -size 12

# The panel around the controls, its texture reaching under the panel's edges.
groupTopLeft = ZQ_Wid_Pic -w 10 -h 10 -l 10 -t 56 -res glt
groupTop = ZQ_Wid_Pic -w 160 -h 10 -l 20 -t 56 -res gmt
groupTopRight = ZQ_Wid_Pic -w 10 -h 10 -l 180 -t 56 -res grt
groupLeft = ZQ_Wid_Pic -w 10 -h 150 -l 10 -t 66 -res glm
groupMiddle = ZQ_Wid_Pic -w 168 -h 158 -l 16 -t 62 -res gmm
groupRight = ZQ_Wid_Pic -w 10 -h 150 -l 180 -t 66 -res grm
groupBottomLeft = ZQ_Wid_Pic -w 10 -h 10 -l 10 -t 216 -res glb
groupBottom = ZQ_Wid_Pic -w 160 -h 10 -l 20 -t 216 -res gmb
groupBottomRight = ZQ_Wid_Pic -w 10 -h 10 -l 180 -t 216 -res grb

# The controls and their texts.
onOff = ZQ_Wid_Butt -w 40 -h 24 -l 21 -t 67 -res but
filter = ZQ_Wid_Text -l 62 -t 70 -w 80 -h 16 -color 0x00A57BBD -horz -1 -text Filter
cutoff = ZQ_Wid_Text -font Tahoma -size 12 -color 0xE0C0C0 -text Cutoff frequency -l 50 -t 104 -w 96 -h 18
knob = ZQ_Wid_Knob -w 64 -h 64 -l 66 -t 126 -res big -mn 20 -mx 20000
value = ZQ_Wid_Text -font Tahoma -size 12 -color 0xB0B0B0 -text 130 Hz -l 66 -t 194 -w 64 -h 18

# Attached in the application's order, which is the painting order; then the controls are set as the
# parameters set them.
ZQ_Wid $bgnd -win $window
ZQ_Wid $frameTopLeft -win $window
ZQ_Wid $frameTop -win $window
ZQ_Wid $frameTopRight -win $window
ZQ_Wid $frameLeft -win $window
ZQ_Wid $frameRight -win $window
ZQ_Wid $frameBottomLeft -win $window
ZQ_Wid $frameBottom -win $window
ZQ_Wid $frameBottomRight -win $window
ZQ_Wid $logo -win $window
ZQ_Wid $title -win $window
ZQ_Wid $groupTopLeft -win $window
ZQ_Wid $groupTop -win $window
ZQ_Wid $groupTopRight -win $window
ZQ_Wid $groupLeft -win $window
ZQ_Wid $groupMiddle -win $window
ZQ_Wid $groupRight -win $window
ZQ_Wid $groupBottomLeft -win $window
ZQ_Wid $groupBottom -win $window
ZQ_Wid $groupBottomRight -win $window
ZQ_Wid $onOff -win $window
ZQ_Wid $filter -win $window
ZQ_Wid $cutoff -win $window
ZQ_Wid $knob -win $window
ZQ_Wid $value -win $window
ZQ_Wid_Butt $onOff -val 1
ZQ_Wid_Knob $knob -val 1500
