# The product's signal path as a stream: the input is copied into a middle buffer, high-passed from
# the input into that buffer, and copied to the output, with the cutoff at 130 Hz (the knob at 1500).
#   spcpp --in song.wav --out song-filtered.wav examples/highpass.spc
pipe = ZQ_Soundpipe -bl 512 -b
in = ZQ_Buffer -t in
mid = ZQ_Buffer -t middle
ZQ_Effect_Copy -i $in -o $mid
ZQ_Effect_Hipass -i $in -o $mid -f 130
out = ZQ_Buffer -t out
ZQ_Effect_Copy -i $mid -o $out
ZQ_Soundpipe $pipe -e
