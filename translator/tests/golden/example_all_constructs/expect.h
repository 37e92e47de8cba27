
/***********************************************************/
/* Defined constants for the types and values in module GLOBAL-MODULE */
/***********************************************************/


/* type: GlobalCount of the module: GLOBAL-MODULE */
#define GLOBAL_MODULE_GlobalCount 0
#define GLOBAL_MODULE_GlobalCount_INTEGER 4

/* type: GlobalFlag of the module: GLOBAL-MODULE */
#define GLOBAL_MODULE_GlobalFlag 26
#define GLOBAL_MODULE_GlobalFlag_BOOLEAN 30

/* value: global-limit of the module: GLOBAL-MODULE */
#define GLOBAL_MODULE_global_limit 34

/***********************************************************/
/* Defined constants for the types and values in module Construct-Library */
/***********************************************************/


/* type: Colour of the module: Construct-Library */
#define Construct_Library_Colour 0
#define Construct_Library_Colour_ENUMERATED 4

/* type: Shape of the module: Construct-Library */
#define Construct_Library_Shape 34
#define Construct_Library_Shape_CHOICE 38
#define Construct_Library_Shape_CHOICE_circle_INTEGER 72
#define Construct_Library_Shape_CHOICE_square_INTEGER 106
#define Construct_Library_Shape_CHOICE_polygon_SEQUENCE_OF 140
#define Construct_Library_Shape_CHOICE_polygon_SEQUENCE_OF_INTEGER 146

/* type: Sample of the module: Construct-Library */
#define Construct_Library_Sample 153
#define Construct_Library_Sample_SEQUENCE 157
#define Construct_Library_Sample_SEQUENCE_label_CharacterString 169
#define Construct_Library_Sample_SEQUENCE_weight_INTEGER 179

/* value: base-arc of the module: Construct-Library */
#define Construct_Library_base_arc 186
#define Construct_Library_base_arc_OBJECT_IDENTIFIER 194

/* value: maximum of the module: Construct-Library */
#define Construct_Library_maximum 203
#define Construct_Library_maximum_INTEGER 211

/* table: Shapes of the module: Construct-Library */
#define Construct_Library_Shapes 225

/***********************************************************/
/* Defined constants for the types and values in module Construct-Tour */
/***********************************************************/


/* type: Flag of the module: Construct-Tour */
#define Construct_Tour_Flag 0
#define Construct_Tour_Flag_BOOLEAN 4

/* type: Count of the module: Construct-Tour */
#define Construct_Tour_Count 8
#define Construct_Tour_Count_INTEGER 12

/* type: Level of the module: Construct-Tour */
#define Construct_Tour_Level 18
#define Construct_Tour_Level_INTEGER 22

/* type: Mode of the module: Construct-Tour */
#define Construct_Tour_Mode 52
#define Construct_Tour_Mode_ENUMERATED 56

/* type: Rights of the module: Construct-Tour */
#define Construct_Tour_Rights 86
#define Construct_Tour_Rights_BIT_STRING 90

/* type: Mask of the module: Construct-Tour */
#define Construct_Tour_Mask 120
#define Construct_Tour_Mask_BIT_STRING 124

/* type: Blob of the module: Construct-Tour */
#define Construct_Tour_Blob 130
#define Construct_Tour_Blob_OCTET_STRING 134

/* type: Nothing of the module: Construct-Tour */
#define Construct_Tour_Nothing 138
#define Construct_Tour_Nothing_NULL 142

/* type: Oid of the module: Construct-Tour */
#define Construct_Tour_Oid 146
#define Construct_Tour_Oid_OBJECT_IDENTIFIER 150

/* type: Measure of the module: Construct-Tour */
#define Construct_Tour_Measure 154
#define Construct_Tour_Measure_REAL 158

/* type: Imported of the module: Construct-Tour */
#define Construct_Tour_Imported 162

/* type: Texts of the module: Construct-Tour */
#define Construct_Tour_Texts 174
#define Construct_Tour_Texts_SEQUENCE 178
#define Construct_Tour_Texts_SEQUENCE_numeric_CharacterString 190
#define Construct_Tour_Texts_SEQUENCE_printable_CharacterString 200
#define Construct_Tour_Texts_SEQUENCE_teletex_CharacterString 210
#define Construct_Tour_Texts_SEQUENCE_t61_CharacterString 220
#define Construct_Tour_Texts_SEQUENCE_videotex_CharacterString 230
#define Construct_Tour_Texts_SEQUENCE_visible_CharacterString 240
#define Construct_Tour_Texts_SEQUENCE_iso646_CharacterString 250
#define Construct_Tour_Texts_SEQUENCE_ia5_CharacterString 260
#define Construct_Tour_Texts_SEQUENCE_graphic_CharacterString 270
#define Construct_Tour_Texts_SEQUENCE_general_CharacterString 280
#define Construct_Tour_Texts_SEQUENCE_gtime_CharacterString 290
#define Construct_Tour_Texts_SEQUENCE_utime_CharacterString 300
#define Construct_Tour_Texts_SEQUENCE_descriptor_CharacterString 310
#define Construct_Tour_Texts_SEQUENCE_external_CharacterString 320

/* type: Empty-Sequence of the module: Construct-Tour */
#define Construct_Tour_Empty_Sequence 327
#define Construct_Tour_Empty_Sequence_SEQUENCE 331

/* type: Empty-Set of the module: Construct-Tour */
#define Construct_Tour_Empty_Set 340
#define Construct_Tour_Empty_Set_SET 344

/* type: Record of the module: Construct-Tour */
#define Construct_Tour_Record 353
#define Construct_Tour_Record_SEQUENCE 357
#define Construct_Tour_Record_SEQUENCE_id_INTEGER 369
#define Construct_Tour_Record_SEQUENCE_flag_BOOLEAN 379

/* type: Unordered of the module: Construct-Tour */
#define Construct_Tour_Unordered 426
#define Construct_Tour_Unordered_SET 430
#define Construct_Tour_Unordered_SET_a_EXPLICIT 442
#define Construct_Tour_Unordered_SET_a_INTEGER 466
#define Construct_Tour_Unordered_SET_b_EXPLICIT 476
#define Construct_Tour_Unordered_SET_b_BOOLEAN 500
#define Construct_Tour_Unordered_SET_c_OCTET_STRING 534

/* type: Records of the module: Construct-Tour */
#define Construct_Tour_Records 544
#define Construct_Tour_Records_SEQUENCE_OF 548

/* type: Sized-List of the module: Construct-Tour */
#define Construct_Tour_Sized_List 560
#define Construct_Tour_Sized_List_SEQUENCE_OF 564
#define Construct_Tour_Sized_List_SEQUENCE_OF_INTEGER 586

/* type: Bag of the module: Construct-Tour */
#define Construct_Tour_Bag 592
#define Construct_Tour_Bag_SET_OF 596

/* type: Sized-Bag of the module: Construct-Tour */
#define Construct_Tour_Sized_Bag 610
#define Construct_Tour_Sized_Bag_SET_OF 614

/* type: Either of the module: Construct-Tour */
#define Construct_Tour_Either 642
#define Construct_Tour_Either_CHOICE 646
#define Construct_Tour_Either_CHOICE_number_INTEGER 656
#define Construct_Tour_Either_CHOICE_text_EXPLICIT 666
#define Construct_Tour_Either_CHOICE_text_CharacterString 690
#define Construct_Tour_Either_CHOICE_truth_EXPLICIT 700
#define Construct_Tour_Either_CHOICE_truth_BOOLEAN 724

/* type: Circle-Only of the module: Construct-Tour */
#define Construct_Tour_Circle_Only 729

/* type: Open of the module: Construct-Tour */
#define Construct_Tour_Open 749
#define Construct_Tour_Open_ANY 753

/* type: Carrier of the module: Construct-Tour */
#define Construct_Tour_Carrier 757
#define Construct_Tour_Carrier_SEQUENCE 761
#define Construct_Tour_Carrier_SEQUENCE_kind_INTEGER 773
#define Construct_Tour_Carrier_SEQUENCE_payload_ANY_DEFINED_BY 783

/* type: Carrier2 of the module: Construct-Tour */
#define Construct_Tour_Carrier2 796
#define Construct_Tour_Carrier2_SEQUENCE 800
#define Construct_Tour_Carrier2_SEQUENCE_kind_INTEGER 812
#define Construct_Tour_Carrier2_SEQUENCE_payload_ANY_DEFINED_BY 822

/* type: Wrapped of the module: Construct-Tour */
#define Construct_Tour_Wrapped 837
#define Construct_Tour_Wrapped_EXTERNAL_CharacterString 841

/* type: Tagged-Plain of the module: Construct-Tour */
#define Construct_Tour_Tagged_Plain 853
#define Construct_Tour_Tagged_Plain_EXPLICIT 857
#define Construct_Tour_Tagged_Plain_INTEGER 881

/* type: Tagged-Universal of the module: Construct-Tour */
#define Construct_Tour_Tagged_Universal 887
#define Construct_Tour_Tagged_Universal_OCTET_STRING 915

/* type: Tagged-App of the module: Construct-Tour */
#define Construct_Tour_Tagged_App 919
#define Construct_Tour_Tagged_App_INTEGER 947

/* type: Tagged-Private of the module: Construct-Tour */
#define Construct_Tour_Tagged_Private 953
#define Construct_Tour_Tagged_Private_EXPLICIT 957
#define Construct_Tour_Tagged_Private_BOOLEAN 981

/* type: Tagged-By-Value of the module: Construct-Tour */
#define Construct_Tour_Tagged_By_Value 985
#define Construct_Tour_Tagged_By_Value_EXPLICIT 989

/* type: Single of the module: Construct-Tour */
#define Construct_Tour_Single 1019
#define Construct_Tour_Single_INTEGER 1023

/* type: Alternatives of the module: Construct-Tour */
#define Construct_Tour_Alternatives 1041
#define Construct_Tour_Alternatives_INTEGER 1045

/* type: Ranges of the module: Construct-Tour */
#define Construct_Tour_Ranges 1083
#define Construct_Tour_Ranges_SEQUENCE 1087
#define Construct_Tour_Ranges_SEQUENCE_r1_INTEGER 1099
#define Construct_Tour_Ranges_SEQUENCE_r2_INTEGER 1125
#define Construct_Tour_Ranges_SEQUENCE_r3_INTEGER 1151
#define Construct_Tour_Ranges_SEQUENCE_r4_INTEGER 1177

/* type: Sized of the module: Construct-Tour */
#define Construct_Tour_Sized 1200
#define Construct_Tour_Sized_OCTET_STRING 1204

/* type: Alphabet of the module: Construct-Tour */
#define Construct_Tour_Alphabet 1224
#define Construct_Tour_Alphabet_IA5String_CharacterString 1228

/* type: Contained of the module: Construct-Tour */
#define Construct_Tour_Contained 1234
#define Construct_Tour_Contained_INTEGER 1238

/* type: Inner-One of the module: Construct-Tour */
#define Construct_Tour_Inner_One 1244
#define Construct_Tour_Inner_One_SEQUENCE_OF 1248
#define Construct_Tour_Inner_One_SEQUENCE_OF_INTEGER 1254

/* type: Inner-Full of the module: Construct-Tour */
#define Construct_Tour_Inner_Full 1260

/* type: Inner-Part of the module: Construct-Tour */
#define Construct_Tour_Inner_Part 1270

/* value: tag-seven of the module: Construct-Tour */
#define Construct_Tour_tag_seven 1280
#define Construct_Tour_tag_seven_INTEGER 1288

/* value: yes of the module: Construct-Tour */
#define Construct_Tour_yes 1302

/* value: no of the module: Construct-Tour */
#define Construct_Tour_no 1318

/* value: answer of the module: Construct-Tour */
#define Construct_Tour_answer 1334

/* value: negative of the module: Construct-Tour */
#define Construct_Tour_negative 1356

/* value: bits of the module: Construct-Tour */
#define Construct_Tour_bits 1378

/* value: octets of the module: Construct-Tour */
#define Construct_Tour_octets 1396

/* value: none of the module: Construct-Tour */
#define Construct_Tour_none 1416

/* value: greeting of the module: Construct-Tour */
#define Construct_Tour_greeting 1431
#define Construct_Tour_greeting_IA5String_CharacterString 1439

/* value: big of the module: Construct-Tour */
#define Construct_Tour_big 1449

/* value: small of the module: Construct-Tour */
#define Construct_Tour_small 1464

/* value: zero of the module: Construct-Tour */
#define Construct_Tour_zero 1479

/* value: pick of the module: Construct-Tour */
#define Construct_Tour_pick 1501

/* value: open-value of the module: Construct-Tour */
#define Construct_Tour_open_value 1527
#define Construct_Tour_open_value_INTEGER 1547

/* value: copy of the module: Construct-Tour */
#define Construct_Tour_copy 1561

/* value: remote of the module: Construct-Tour */
#define Construct_Tour_remote 1581
#define Construct_Tour_remote_INTEGER 1589

/* value: a-record of the module: Construct-Tour */
#define Construct_Tour_a_record 1603

/* value: some-counts of the module: Construct-Tour */
#define Construct_Tour_some_counts 1618

/* value: a-list of the module: Construct-Tour */
#define Construct_Tour_a_list 1633

/* value: arc1 of the module: Construct-Tour */
#define Construct_Tour_arc1 1648

/* value: arc2 of the module: Construct-Tour */
#define Construct_Tour_arc2 1668

/* value: arc3 of the module: Construct-Tour */
#define Construct_Tour_arc3 1686

/* value: arc4 of the module: Construct-Tour */
#define Construct_Tour_arc4 1705

/* value: arc5 of the module: Construct-Tour */
#define Construct_Tour_arc5 1725

/* value: arc6 of the module: Construct-Tour */
#define Construct_Tour_arc6 1745

/* value: arc7 of the module: Construct-Tour */
#define Construct_Tour_arc7 1764

/* table: Payloads of the module: Construct-Tour */
#define Construct_Tour_Payloads 1782
