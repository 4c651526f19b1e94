#!/usr/bin/python3
"""Detection time of Debian's OpenCV frontal-face Haar cascade on the pictures
the detector benchmark uses (python3-opencv, opencv-data), for comparison with
build/test/bench/detector_bench run in the same session.
Usage: bench/haar_compare.py [--data DIR]; DIR holds photos/ (default: tests/data)."""
import argparse
import os
import time

import cv2

parser = argparse.ArgumentParser()
parser.add_argument("--data", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data"))
DATA = parser.parse_args().data
CASCADE = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml"


def timed(name, image, runs=20):
    cascade = cv2.CascadeClassifier(CASCADE)
    grey = cv2.cvtColor(image, cv2.COLOR_BGR2GRAY)
    cascade.detectMultiScale(grey)
    start = time.perf_counter()
    for _ in range(runs):
        faces = cascade.detectMultiScale(cv2.cvtColor(image, cv2.COLOR_BGR2GRAY))
    ms = (time.perf_counter() - start) / runs * 1000
    print(f"{name}: {ms:.1f} ms per picture, {len(faces)} faces")


cv2.setNumThreads(1)
band = cv2.imread(f"{DATA}/photos/megadeth.png")
timed("band 500x209", band)
portrait = cv2.imread(f"{DATA}/photos/caltech_image_0001.jpg")
timed("1600x1200", cv2.resize(portrait, (1600, 1200), interpolation=cv2.INTER_LINEAR))
