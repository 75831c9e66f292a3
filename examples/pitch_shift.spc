# A perfect fifth up (3:2), for any sound: two taps sweep through a 10.7 ms window of the input,
# each faded in and out, at a step of -8192/16384 sample per sample, so the pitch rises by
# 1 - (-8192 / 16384) = 1.5. Other intervals: -16384 is an octave up, -4096 a major third up (5:4),
# 4096 a fourth down (3:4) and 8192 an octave down.
#
# The two taps read the input 512 samples apart and hand over to each other once every 1024 samples,
# so a steady tone comes out as lines 46.875 Hz apart (48000 / 1024) around its new pitch: that is
# how two sweeping taps sound, not a fault. How strong the neighbours are depends on where the tone
# lies between multiples of 93.75 Hz (48000 / 512): a third or two thirds of the way (500 Hz, 1 kHz)
# the strongest line has a neighbour 46.9 Hz off only 7 to 8 dB below it, halfway (700 Hz) two lines
# are nearly as strong as each other, and on a multiple (375 Hz) the tone comes out as one line.
#
#   spcpp --in guitar.wav --out guitar-fifth-up.wav examples/pitch_shift.spc
pipe = ZQ_Soundpipe -bl 512 -b
in = ZQ_Buffer -t in
out = ZQ_Buffer -t out
fifth = ZQ_Effect_Shift -i $in -o $out -s -8192
ZQ_Soundpipe $pipe -e
