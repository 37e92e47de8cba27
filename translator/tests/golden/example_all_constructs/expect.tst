
**** Pre-formatted input block for module GLOBAL-MODULE ****

*******************************************************************************
Item: GLOBAL_MODULE_GlobalCount_INTEGER
TableIndex: 4
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: GLOBAL_MODULE_GlobalFlag_BOOLEAN
TableIndex: 30
BaseType: BOOLEAN
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************

**** Pre-formatted input block for module Construct-Library ****

*******************************************************************************
Item: Construct_Library_Colour_ENUMERATED
TableIndex: 4
BaseType: ENUMERATED
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Library_Shape_CHOICE
TableIndex: 38
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Library_Shape_CHOICE_circle_INTEGER
TableIndex: 72
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Library_Shape_CHOICE_square_INTEGER
TableIndex: 106
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Library_Shape_CHOICE_polygon_SEQUENCE_OF
TableIndex: 140
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Library_Shape_CHOICE_polygon_SEQUENCE_OF_INTEGER
TableIndex: 146
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Library_Sample_SEQUENCE
TableIndex: 157
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Library_Sample_SEQUENCE_label_CharacterString
TableIndex: 169
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Library_Sample_SEQUENCE_weight_INTEGER
TableIndex: 179
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************

**** Pre-formatted input block for module Construct-Tour ****

*******************************************************************************
Item: Construct_Tour_Flag_BOOLEAN
TableIndex: 4
BaseType: BOOLEAN
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Count_INTEGER
TableIndex: 12
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Level_INTEGER
TableIndex: 22
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Mode_ENUMERATED
TableIndex: 56
BaseType: ENUMERATED
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Rights_BIT_STRING
TableIndex: 90
BaseType: BIT_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Mask_BIT_STRING
TableIndex: 124
BaseType: BIT_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Blob_OCTET_STRING
TableIndex: 134
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Nothing_NULL
TableIndex: 142
BaseType: NULL
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Oid_OBJECT_IDENTIFIER
TableIndex: 150
BaseType: OBJECT_IDENTIFIER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Measure_REAL
TableIndex: 158
BaseType: REAL
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE
TableIndex: 178
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE_numeric_CharacterString
TableIndex: 190
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE_printable_CharacterString
TableIndex: 200
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE_teletex_CharacterString
TableIndex: 210
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE_t61_CharacterString
TableIndex: 220
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE_videotex_CharacterString
TableIndex: 230
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE_visible_CharacterString
TableIndex: 240
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE_iso646_CharacterString
TableIndex: 250
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE_ia5_CharacterString
TableIndex: 260
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE_graphic_CharacterString
TableIndex: 270
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE_general_CharacterString
TableIndex: 280
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE_gtime_CharacterString
TableIndex: 290
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE_utime_CharacterString
TableIndex: 300
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE_descriptor_CharacterString
TableIndex: 310
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Texts_SEQUENCE_external_CharacterString
TableIndex: 320
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Empty_Sequence_SEQUENCE
TableIndex: 331
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Empty_Set_SET
TableIndex: 344
BaseType: SET
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Record_SEQUENCE
TableIndex: 357
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Record_SEQUENCE_id_INTEGER
TableIndex: 369
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Record_SEQUENCE_flag_BOOLEAN
TableIndex: 379
BaseType: BOOLEAN
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Unordered_SET
TableIndex: 430
BaseType: SET
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Unordered_SET_a_EXPLICIT
TableIndex: 442
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Unordered_SET_a_INTEGER
TableIndex: 466
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Unordered_SET_b_EXPLICIT
TableIndex: 476
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Unordered_SET_b_BOOLEAN
TableIndex: 500
BaseType: BOOLEAN
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Unordered_SET_c_OCTET_STRING
TableIndex: 534
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Records_SEQUENCE_OF
TableIndex: 548
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Sized_List_SEQUENCE_OF
TableIndex: 564
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Sized_List_SEQUENCE_OF_INTEGER
TableIndex: 586
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Bag_SET_OF
TableIndex: 596
BaseType: SET_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Sized_Bag_SET_OF
TableIndex: 614
BaseType: SET_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Either_CHOICE
TableIndex: 646
BaseType: CHOICE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Either_CHOICE_number_INTEGER
TableIndex: 656
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Either_CHOICE_text_EXPLICIT
TableIndex: 666
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Either_CHOICE_text_CharacterString
TableIndex: 690
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Either_CHOICE_truth_EXPLICIT
TableIndex: 700
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Either_CHOICE_truth_BOOLEAN
TableIndex: 724
BaseType: BOOLEAN
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Open_ANY
TableIndex: 753
BaseType: ANY
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Carrier_SEQUENCE
TableIndex: 761
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Carrier_SEQUENCE_kind_INTEGER
TableIndex: 773
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Carrier_SEQUENCE_payload_ANY_DEFINED_BY
TableIndex: 783
BaseType: ANY_DEFINED_BY
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Carrier2_SEQUENCE
TableIndex: 800
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Carrier2_SEQUENCE_kind_INTEGER
TableIndex: 812
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Carrier2_SEQUENCE_payload_ANY_DEFINED_BY
TableIndex: 822
BaseType: ANY_DEFINED_BY
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Wrapped_EXTERNAL_CharacterString
TableIndex: 841
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Tagged_Plain_EXPLICIT
TableIndex: 857
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Tagged_Plain_INTEGER
TableIndex: 881
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Tagged_Universal_OCTET_STRING
TableIndex: 915
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Tagged_App_INTEGER
TableIndex: 947
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Tagged_Private_EXPLICIT
TableIndex: 957
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Tagged_Private_BOOLEAN
TableIndex: 981
BaseType: BOOLEAN
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Tagged_By_Value_EXPLICIT
TableIndex: 989
BaseType: EXPLICIT
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Single_INTEGER
TableIndex: 1023
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Alternatives_INTEGER
TableIndex: 1045
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Ranges_SEQUENCE
TableIndex: 1087
BaseType: SEQUENCE
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Ranges_SEQUENCE_r1_INTEGER
TableIndex: 1099
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Ranges_SEQUENCE_r2_INTEGER
TableIndex: 1125
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Ranges_SEQUENCE_r3_INTEGER
TableIndex: 1151
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Ranges_SEQUENCE_r4_INTEGER
TableIndex: 1177
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Sized_OCTET_STRING
TableIndex: 1204
BaseType: OCTET_STRING
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Alphabet_IA5String_CharacterString
TableIndex: 1228
BaseType: CharacterString
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Contained_INTEGER
TableIndex: 1238
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Inner_One_SEQUENCE_OF
TableIndex: 1248
BaseType: SEQUENCE_OF
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
*******************************************************************************
Item: Construct_Tour_Inner_One_SEQUENCE_OF_INTEGER
TableIndex: 1254
BaseType: INTEGER
NumOfContents: 
ContLength: 
Content: 
UsrContent: 
*******************************************************************************
