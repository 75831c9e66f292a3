# A small room: four recirculating taps, their delays of 29 to 44 ms chosen so that their echoes
# rarely meet, summed into the output behind a handful of early reflections.
#   spcpp --in guitar.wav --out guitar-room.wav --tail 2 examples/reverb.spc
# The tail rings for about a second: it falls 60 dB in 1.0 s at the pace of its first 20 dB, in 1.15 s
# at that of its first 30. The sound that sets it off stays far louder than its echoes, so a click
# and all it leaves behind are 60 dB below the click after 0.7 s.
pipe = ZQ_Soundpipe -bl 512 -b
in = ZQ_Buffer -t in
out = ZQ_Buffer -t out
ZQ_Effect_Copy -i $in -o $out
room = ZQ_Effect_Deline -i $in -mode add
# The early reflections: one group of taps, no feedback.
early = ZQ_Effect_Deline $room -g
ZQ_Effect_Deline $room -go $out -ga 0.5 -d -dt 0.0071 -da 0.6 -d -dt 0.0113 -da 0.45 -d -dt 0.0173 -da 0.35
ZQ_Effect_Deline $room -d -dt 0.0229 -da 0.25
# The tail: a comb per group. All groups feed the one ring, so their feedbacks add up: 0.86 together,
# below 1, so the tail dies away.
ZQ_Effect_Deline $room -g -go $out -ga 0.3 -gf 0.23 -d -dt 0.0297 -da 1.0
ZQ_Effect_Deline $room -g -go $out -ga 0.3 -gf 0.22 -d -dt 0.0371 -da 1.0
ZQ_Effect_Deline $room -g -go $out -ga 0.3 -gf 0.21 -d -dt 0.0411 -da 1.0
ZQ_Effect_Deline $room -g -go $out -ga 0.3 -gf 0.2 -d -dt 0.0437 -da 1.0
# A name keeps the group that -g answered, so it can be chosen again: the reflections get brighter.
ZQ_Effect_Deline $room -g $early -ga 0.6
ZQ_Soundpipe $pipe -e
